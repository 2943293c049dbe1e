#include "main.h"

#include "my_app.h"

#include "core/constants/dot_env.h"
#include "core/command_line.h"
#include "core/constants/server_address.h"
#include "core/constants/server_constats.h"
#include "core/desktop_window.h"
#include "core/platform/desktop/file_key_store.h"
#include "core/single_instance.h"
#include "core/platform/service_providers.h"
#include "core/platform/desktop/json_file_preferences.h"
#include "core/platform/tray_icon.h"
#include "core/platform/unavailable/unavailable_services.h"
#include "core/platform/window_controller.h"
#include "core/platform/standard_folders.h"
#include "core/state/state.h"
#include "core/utils/diagnostics.h"
#include "features/auth/repositories/auth_local_repository.h"
#include "features/auth/repositories/login_store.h"
#include "features/player/viewmodel/audio_player_provider.h"
#include "features/downloads/viewmodel/downloads.h"
#include "features/remote/repositories/remote_local_repository.h"
#include "features/songs/repositories/songs_local_repository.h"
#include "open_downloads.h"
#include "shell/feature_seams.h"

#include <QGuiApplication>
#include <QTextStream>
#include <QDir>
#include <QQuickView>
#include <QTimer>

#include <coroutine>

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

void say(const QString& line) { QTextStream(stdout) << line << Qt::endl; }

// Lets the event loop turn: what was queued before (the host showing the window) runs first.
// Named, as a braced temporary inside co_await is destroyed twice by GCC 12.
struct LoopTurn {
  QObject& context;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> resume) const
  {
    QTimer::singleShot(0, &context, [resume] { resume.resume(); });
  }
  void await_resume() const noexcept {}
};

// Said by a start that hands over to the running copy.
void sayHandedOver(const CommandLine& line)
{
  if (line.server)
    say(QStringLiteral("--server is ignored: Orvane Music is already running with its own server."));
  say(QStringLiteral("Orvane Music is already running; its window was brought forward."));
}

// False when another copy runs: it was asked to come forward (or does not answer), and this one
// ends before it touches any file the other one writes. Only the copy that goes on shows its
// window, and it shows it while the lock is being taken.
QCoro::Task<bool> becomeTheOnlyCopy(AppRun& run, const CommandLine& line)
{
  auto instance = std::make_unique<SingleInstance>(run.platform.standardFolders->applicationSupport(),
                                                   run.platform.standardFolders->runtime());
  if (instance->handOverToRunningCopy()) {
    sayHandedOver(line);
    run.quit(0);
    co_return false;
  }
  const LoopTurn windowShown{run};
  co_await windowShown;
  // Two copies started together may both have found no other: the later lock decides.
  switch (co_await instance->claim()) {
  case SingleInstance::Claim::handedOver:
    sayHandedOver(line);
    run.quit(0);
    co_return false;
  case SingleInstance::Claim::noAnswer:
    say(QStringLiteral("Orvane Music is already running but does not answer."));
    run.quit(1);
    co_return false;
  case SingleInstance::Claim::first:
    break;
  }
  QObject::connect(instance.get(), &SingleInstance::activationRequested, &run, [&run] {
    if (run.desktopWindow) {
      run.desktopWindow->bringForward();
      return;
    }
    run.view.showNormal();
    run.view.raise();
    run.view.requestActivate();
  });
  run.ownedServices.push_back(std::move(instance));
  co_return true;
}

// Where the login is kept: the system's keyring, or, on a desktop without one, a file only this
// user can read; without either, every start would begin signed out.
LoginStore chooseLoginStore(AppRun& run)
{
  auto file = FileKeyStore::unlessKeyringReachable(
      *run.platform.secureKeyStore,
      QDir(run.platform.standardFolders->applicationSupport()).filePath(QStringLiteral("login.json")));
  if (!file)
    return LoginStore::keyring;
  run.platform.secureKeyStore = file.get();
  run.ownedServices.push_back(std::move(file));
  return LoginStore::file;
}

}  // namespace

QCoro::Task<> main(AppRun& run)
{
  try {
    standInForMissingServices(run.platform, run.ownedServices);
    const CommandLine line = CommandLine::parse(run.arguments);
    if (line.help || line.version || !line.error.isEmpty()) {
      if (!line.error.isEmpty())
        say(line.error + u'\n');
      say(line.version && line.error.isEmpty() ? QString::fromLatin1("Orvane Music " ORVANE_VERSION) : CommandLine::usage());
      run.quit(line.error.isEmpty() ? 0 : 2);
      co_return;
    }
    // Without a tray (none yet, or no plug-in) there would be no way back to a minimised window,
    // nor to quit: the close button is not turned into minimising then, and closing the window
    // ends the program. With a tray the window never closes until "Quit". Set before the first
    // wait: the window is on screen from here, and may be closed at once.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    if (!co_await becomeTheOnlyCopy(run, line))
      co_return;
    DotEnv::load(QDir(run.assetFolder).filePath(QStringLiteral(".env")));
    if (run.platform.windowController && run.platform.trayIcon) {
      run.desktopWindow =
          co_await DesktopWindow::init(*run.platform.windowController, *run.platform.trayIcon, run.assetFolder);
    } else {
      logDiagnostic(QStringLiteral("A native plug-in is not available: "),
                    run.platform.windowController ? TrayIcon::serviceName : WindowController::serviceName);
    }
    auto preferences = std::make_unique<JsonFilePreferences>(
        QDir(run.platform.standardFolders->applicationSupport()).filePath(QStringLiteral("preferences.json")));
    run.platform.preferences = preferences.get();
    run.ownedServices.push_back(std::move(preferences));

    // The server of this run: the one asked for, else the one of the last sign-in, else the default.
    const auto remembered = AuthLocalRepository::rememberedServer(*run.platform.preferences);
    ServerConstats::setHomeServer(AuthLocalRepository::homeServer(*run.platform.preferences));
    ServerConstats::useServer(line.server ? line.server : remembered);
    const LoginStore loginStore = chooseLoginStore(run);

    auto downloads = _openDownloads(*run.platform.preferences, *run.platform.standardFolders);
    auto session = co_await AuthLocalRepository::load(*run.platform.preferences, *run.platform.secureKeyStore);
    auto history = std::make_shared<SongsLocalRepository>(*run.platform.preferences);
    auto deviceIdentity = std::make_shared<RemoteLocalRepository>(*run.platform.preferences);

    run.container = std::make_unique<state::Container>(withFeatureSeams({
        state::overrideWith(authLocalRepositoryProvider, session),
        state::overrideWith(songsLocalRepositoryProvider, history),
        state::overrideWith(remoteLocalRepositoryProvider, deviceIdentity),
        state::overrideWith(clipboardProvider, borrowed(run.platform.clipboard)),
        state::overrideWith(urlOpenerProvider, borrowed(run.platform.urlOpener)),
        state::overrideWith(hostNameProvider, borrowed(run.platform.hostName)),
        state::overrideWith(fileChooserProvider, borrowed(run.platform.fileChooser)),
        state::overrideWith(audioPlayerProvider, borrowed(run.platform.audioPlayer)),
        state::overrideWith(downloadsStorageProvider, downloads),
        state::overrideWith(loginStoreProvider, std::make_shared<LoginStore>(loginStore)),
    }));
    showMyApp(run);
  } catch (const std::exception& error) {
    // Without a window controller or preferences there is nothing to show; say why and stop
    // instead of leaving an invisible process behind.
    logDiagnostic(QStringLiteral("Start-up failed: "), QString::fromUtf8(error.what()));
    run.quit(1);
  }
}

}  // namespace orvane
