#pragma once

// What the whole-app benchmarks share: orvane-server as its own process, the app's cells signed in
// as the demo user, the app's screens in a real window, and the process's resident memory.
#include "features/auth/repositories/auth_local_repository.h"
#include "features/auth/repositories/auth_remote_repository.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/player/viewmodel/audio_player_provider.h"
#include "features/remote/repositories/remote_local_repository.h"
#include "features/songs/repositories/songs_local_repository.h"
#include "features/songs/repositories/songs_repository.h"

#include "core/constants/dot_env.h"
#include "core/platform/service_providers.h"
#include "core/router/app_router_provider.h"
#include "core/state/state.h"
#include "core/theme/app_style.h"
#include "core/theme/icon_font.h"
#include "core/time/clock.h"
#include "core/view/view_model.h"
#include "core/widgets/snackbar_center.h"
#include "shell/feature_seams.h"

#include "support/event_loop.h"
#include "support/fakes/fake_desktop_services.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_secure_key_store.h"
#include "support/pending.h"

#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>

#include <unistd.h>

#include <memory>

void qml_register_types_Orvane_App();

namespace orvane::bench {

inline double residentMegabytes()
{
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly))
    return 0;
  return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Resident memory of a process, all of it and its anonymous part (heap, not files mapped).
struct ResidentMemory {
  double megabytes = 0;
  double anonymousMegabytes = 0;
};

inline ResidentMemory residentMemoryOf(const QString& process = QStringLiteral("self"))
{
  QFile status(QStringLiteral("/proc/%1/status").arg(process));
  ResidentMemory memory;
  if (!status.open(QIODevice::ReadOnly))
    return memory;
  for (const QByteArray& line : status.readAll().split('\n')) {
    const auto kilobytes = [&line] { return line.simplified().split(' ').value(1).toDouble() / 1024.0; };
    if (line.startsWith("VmRSS:"))
      memory.megabytes = kilobytes();
    else if (line.startsWith("RssAnon:"))
      memory.anonymousMegabytes = kilobytes();
  }
  return memory;
}

// The demo user's session token from the server the app points at; empty when sign-in failed.
inline QString demoToken(Clock& clock)
{
  AuthRemoteRepository accounts(clock);
  const auto demo = testing::finished(accounts.login(QStringLiteral("demo@orvane.test"), QStringLiteral("demo-password")));
  return demo.isSuccess() ? demo.value().token : QString();
}

// A new song of the given files for the benchmarks' uploads.
inline SongUpload benchUpload(const QString& token, const QString& audio, const QString& cover)
{
  SongUpload upload;
  upload.artist = QStringLiteral("Bench");
  upload.songName = QStringLiteral("Long tone");
  upload.hexCode = QStringLiteral("336699");
  upload.audio = PickedFile::onDisk(audio);
  upload.thumbnail = PickedFile::onDisk(cover);
  upload.token = token;
  return upload;
}

// orvane-server --demo with extra songs on a free loopback port, in a data folder of its own;
// stopped with this object. The app's server address points at it.
class DemoServerProcess {
public:
  DemoServerProcess(const QString& program, int extraSongs, const QStringList& moreOptions = {})
  {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program, QStringList{QStringLiteral("--demo"), QStringLiteral("--demo-songs"), QString::number(extraSongs),
                                        QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data_.path()} +
                                moreOptions);
    testing::runUntil([&] {
      const QString line = QString::fromUtf8(process_.readLine()).trimmed();
      if (line.startsWith(QStringLiteral("Orvane server on ")))
        baseUrl_ = line.mid(17);
      return !baseUrl_.isEmpty();
    }, 120000);
    if (!baseUrl_.isEmpty())
      DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + baseUrl_);
  }
  ~DemoServerProcess()
  {
    process_.kill();
    process_.waitForFinished();
  }
  bool started() const { return !baseUrl_.isEmpty(); }
  const QString& baseUrl() const { return baseUrl_; }

private:
  QTemporaryDir data_;
  QProcess process_;
  QString baseUrl_;
};

// The app's cells, signed in as the demo user, with fake desktop services and the given player;
// on the given clock, where one is given (the sign-in itself runs on the system's).
class SignedInApp {
public:
  explicit SignedInApp(std::shared_ptr<AudioPlayer> player, std::shared_ptr<Clock> cellClock = nullptr)
  {
    AuthRemoteRepository accounts(clock);
    const auto demo = testing::finished(accounts.login(QStringLiteral("demo@orvane.test"), QStringLiteral("demo-password")));
    if (!demo.isSuccess())
      return;
    token_ = demo.value().token;
    auto session = std::make_shared<AuthLocalRepository>(preferences_, keyStore_, token_);
    std::vector<state::Override> overrides{
        state::overrideWith(authLocalRepositoryProvider, session),
        state::overrideWith(songsLocalRepositoryProvider, std::make_shared<SongsLocalRepository>(preferences_)),
        state::overrideWith(remoteLocalRepositoryProvider, std::make_shared<RemoteLocalRepository>(preferences_)),
        state::overrideWith(clipboardProvider, std::shared_ptr<Clipboard>(std::make_shared<testing::FakeClipboard>())),
        state::overrideWith(urlOpenerProvider, std::shared_ptr<UrlOpener>(std::make_shared<testing::FakeUrlOpener>())),
        state::overrideWith(hostNameProvider, std::shared_ptr<HostName>(std::make_shared<testing::FakeHostName>())),
        state::overrideWith(fileChooserProvider, std::shared_ptr<FileChooser>(std::make_shared<testing::FakeFileChooser>())),
        state::overrideWith(audioPlayerProvider, std::move(player))};
    if (cellClock)
      overrides.push_back(state::overrideWith(state::clockProvider, std::move(cellClock)));
    container_ = std::make_unique<state::Container>(withFeatureSeams(std::move(overrides)));
    testing::runUntil([&] { return container_->read(currentUserProvider).hasData(); }, 10000);
  }

  bool signedIn() const { return container_ != nullptr; }
  state::Container& container() { return *container_; }
  const QString& token() const { return token_; }

  SystemClock clock;

private:
  testing::FakePreferences preferences_;
  testing::FakeSecureKeyStore keyStore_;
  QString token_;
  std::unique_ptr<state::Container> container_;
};

// The app's screens in a real window of that size, on Home once it is there.
inline void showApp(QQuickView& view, state::Container& container, QSize size)
{
  qml_register_types_Orvane_App();
  applyAppStyle();
  loadIconFont(QStringLiteral(ORVANE_ASSET_DIR));
  AppAssets::setFolder(QStringLiteral(ORVANE_ASSET_DIR));
  view.engine()->addImportPath(QStringLiteral("qrc:/"));
  ViewModel::setContainerFor(*view.engine(), container);
  view.resize(size);
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.setSource(QUrl(QStringLiteral("qrc:/Orvane/App/qml/MyApp.qml")));
  view.show();
  testing::runUntil([&] { return container.read(appRouterProvider)->location() == QStringLiteral("/home"); }, 10000);
}

}  // namespace orvane::bench
