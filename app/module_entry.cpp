// The symbol the engine calls after loading this module.
#include "main.h"

#include "core/platform/audio_player.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/platform/desktop/desktop_services.h"
#include "core/platform/permissions.h"
#include "core/platform/screen_metrics.h"
#include "core/platform/secure_key_store.h"
#include "core/platform/tray_icon.h"
#include "core/platform/url_opener.h"
#include "core/platform/window_controller.h"
#include "core/utils/diagnostics.h"

#include "orvane/engine.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

// Registers the module's QML types; the static library would otherwise drop its registration.
void qml_register_types_Orvane_App();

namespace {

template <class Service>
Service* lookUp(const OrvaneModuleContext& context)
{
  auto* object = static_cast<QObject*>(context.lookup_service(context.engine, Service::serviceName.toUtf8().constData()));
  return qobject_cast<Service*>(object);
}

}  // namespace

extern "C" Q_DECL_EXPORT bool orvane_module_main(const OrvaneModuleContext* context)
{
  using namespace orvane;
  qml_register_types_Orvane_App();
  applyAppStyle();
  auto* view = static_cast<QQuickView*>(context->view_window);
  // The window shows after its first frame, which comes before the saved login has been read
  // (longer while a keyring asks to be unlocked): that frame is the app's background, not white.
  view->setColor(AppTheme::background());
  view->engine()->addImportPath(QStringLiteral("qrc:/"));

  auto* run = new AppRun(*view, {}, QString::fromUtf8(context->asset_folder));
  for (int index = 0; index < context->argc; ++index)
    run->arguments << QString::fromUtf8(context->argv[index]);
  run->quit = [quit = context->quit, engine = context->engine](int exitCode) { quit(engine, exitCode); };
  auto own = [run](auto service) {
    auto* raw = service.get();
    run->ownedServices.push_back(std::move(service));
    return raw;
  };
  run->platform.standardFolders = own(std::make_unique<QtStandardFolders>());
  run->platform.fileChooser = own(std::make_unique<DialogFileChooser>());
  run->platform.clipboard = own(std::make_unique<SystemClipboard>());
  run->platform.hostName = own(std::make_unique<SystemHostName>());

  // The plug-ins register right after this entry point returns, before the event loop turns, so
  // their services are looked up when main starts.
  QTimer::singleShot(0, run, [run, context = *context] {
    run->platform.secureKeyStore = lookUp<SecureKeyStore>(context);
    run->platform.audioPlayer = lookUp<AudioPlayer>(context);
    run->platform.permissions = lookUp<Permissions>(context);
    run->platform.screenMetrics = lookUp<ScreenMetrics>(context);
    run->platform.trayIcon = lookUp<TrayIcon>(context);
    run->platform.urlOpener = lookUp<UrlOpener>(context);
    run->platform.windowController = lookUp<WindowController>(context);
    main(*run);
  });
  return true;
}
