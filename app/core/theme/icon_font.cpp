/*
 * Registers the icon font file from the asset folder with Qt and checks that it provides the
 * family the theme names; either failure is logged and gives false.
 */
#include "icon_font.h"

#include "app_theme.h"

#include "core/utils/diagnostics.h"

#include <QDir>
#include <QFontDatabase>

namespace orvane {

bool loadIconFont(const QString& assetFolder)
{
  const QString path = QDir(assetFolder).filePath(iconFontFile);
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) {
    logDiagnostic(QStringLiteral("Could not load the icon font: "), path);
    return false;
  }
  if (!QFontDatabase::applicationFontFamilies(id).contains(AppTheme::iconFont())) {
    logDiagnostic(QStringLiteral("Could not load the icon font: "), path + QStringLiteral(" has no ") + AppTheme::iconFont());
    return false;
  }
  return true;
}

}  // namespace orvane
