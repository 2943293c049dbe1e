#include "my_app.h"

#include "main.h"

#include "core/router/app_router_provider.h"
#include "core/theme/icon_font.h"
#include "core/view/view_model.h"
#include "core/widgets/snackbar_center.h"

#include <QLocale>
#include <QQuickView>
#include <QUrl>

namespace orvane {

void showMyApp(AppRun& run)
{
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  AppAssets::setFolder(run.assetFolder);
  // Loaded with the first screen, which shows icons, not before the window: the first font of a
  // process reads the system's whole font configuration.
  loadIconFont(run.assetFolder);
  ViewModel::setContainerFor(*run.view.engine(), *run.container);
  // The router is made before the first screen so that it starts at the splash screen.
  run.container->read(appRouterProvider);
  run.view.setTitle(QStringLiteral("Orvane Music"));
  run.view.setSource(QUrl(QStringLiteral("qrc:/Orvane/App/qml/MyApp.qml")));
}

}  // namespace orvane
