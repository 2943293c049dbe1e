#include "my_app.h"

#include "main.h"

#include <QColor>
#include <QDir>
#include <QLocale>
#include <QQuickView>
#include <QUrl>

namespace orvane {

void showMyApp(AppRun& run)
{
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  run.view.setTitle(QStringLiteral("Orvane Music"));
  run.view.setColor(QColor(0x12, 0x12, 0x12));
  run.view.setInitialProperties({{QStringLiteral("assetFolder"),
                                  QUrl::fromLocalFile(QDir(run.assetFolder).absolutePath() + u'/')}});
  run.view.setSource(QUrl(QStringLiteral("qrc:/Orvane/App/qml/MyApp.qml")));
}

}  // namespace orvane
