#include "main.h"

#include "my_app.h"

#include "core/constants/dot_env.h"
#include "core/desktop_window.h"
#include "core/platform/service_providers.h"
#include "core/platform/desktop/json_file_preferences.h"
#include "core/platform/tray_icon.h"
#include "core/platform/unavailable/unavailable_services.h"
#include "core/platform/window_controller.h"
#include "core/platform/standard_folders.h"
#include "core/state/state.h"
#include "core/utils/diagnostics.h"
#include "features/auth/repositories/auth_local_repository.h"
#include "features/player/viewmodel/audio_player_provider.h"
#include "features/downloads/viewmodel/downloads.h"
#include "features/remote/repositories/remote_local_repository.h"
#include "features/songs/repositories/songs_local_repository.h"
#include "open_downloads.h"

#include <QGuiApplication>
#include <QDir>
#include <QQuickView>

namespace orvane {

AppRun::AppRun(QQuickView& view, Platform platform, QString assetFolder)
    : QObject(&view), view(view), platform(platform), assetFolder(std::move(assetFolder))
{
}

// The container goes first: its cells may still use the services while they are disposed.
AppRun::~AppRun() { container.reset(); }

namespace {

// The services belong to the run and the plug-ins; the container only borrows them.
template <typename Service>
std::shared_ptr<Service> borrowed(Service* service)
{
  return std::shared_ptr<Service>(service, [](Service*) {});
}

}  // namespace

QCoro::Task<> main(AppRun& run)
{
  try {
    standInForMissingServices(run.platform, run.ownedServices);
    DotEnv::load(QDir(run.assetFolder).filePath(QStringLiteral(".env")));
    if (run.platform.windowController && run.platform.trayIcon) {
      run.desktopWindow =
          co_await DesktopWindow::init(*run.platform.windowController, *run.platform.trayIcon, run.assetFolder);
    } else {
      // Without the tray there would be no way back to a minimised window, nor to quit: closing
      // the window ends the program instead.
      logDiagnostic(QStringLiteral("A native plug-in is not available: "),
                    run.platform.windowController ? TrayIcon::serviceName : WindowController::serviceName);
      QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    auto preferences = std::make_unique<JsonFilePreferences>(
        QDir(run.platform.standardFolders->applicationSupport()).filePath(QStringLiteral("preferences.json")));
    run.platform.preferences = preferences.get();
    run.ownedServices.push_back(std::move(preferences));

    auto downloads = _openDownloads(*run.platform.preferences, *run.platform.standardFolders);
    auto session = co_await AuthLocalRepository::load(*run.platform.preferences, *run.platform.secureKeyStore);
    auto history = std::make_shared<SongsLocalRepository>(*run.platform.preferences);
    auto deviceIdentity = std::make_shared<RemoteLocalRepository>(*run.platform.preferences);

    run.container = std::make_unique<state::Container>(std::vector<state::Override>{
        state::overrideWith(authLocalRepositoryProvider, session),
        state::overrideWith(songsLocalRepositoryProvider, history),
        state::overrideWith(remoteLocalRepositoryProvider, deviceIdentity),
        state::overrideWith(clipboardProvider, borrowed(run.platform.clipboard)),
        state::overrideWith(urlOpenerProvider, borrowed(run.platform.urlOpener)),
        state::overrideWith(hostNameProvider, borrowed(run.platform.hostName)),
        state::overrideWith(fileChooserProvider, borrowed(run.platform.fileChooser)),
        state::overrideWith(audioPlayerProvider, borrowed(run.platform.audioPlayer)),
        state::overrideWith(downloadsStorageProvider, downloads),
    });
    showMyApp(run);
  } catch (const std::exception& error) {
    // Without a window controller or preferences there is nothing to show; say why and stop
    // instead of leaving an invisible process behind.
    logDiagnostic(QStringLiteral("Start-up failed: "), QString::fromUtf8(error.what()));
    run.quit(1);
  }
}

}  // namespace orvane
