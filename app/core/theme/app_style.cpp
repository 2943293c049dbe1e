#include "app_style.h"

#include "app_theme.h"

#include <QQuickStyle>

namespace orvane {

void applyAppStyle()
{
  QQuickStyle::setStyle(QStringLiteral("Material"));
  // Popups take their theme from the window, not from the item that opens them, so the theme is
  // set for the whole application rather than on the root item only.
  qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Dark");
  qputenv("QT_QUICK_CONTROLS_MATERIAL_ACCENT", AppTheme::accent().name().toLatin1());
  qputenv("QT_QUICK_CONTROLS_MATERIAL_PRIMARY", AppTheme::accent().name().toLatin1());
  qputenv("QT_QUICK_CONTROLS_MATERIAL_BACKGROUND", AppTheme::background().name().toLatin1());
}

}  // namespace orvane
