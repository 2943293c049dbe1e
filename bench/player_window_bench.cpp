// The whole app in a real window while songs play: the QML screens, the player core and the real
// Qt Multimedia player, against orvane-server as its own process (--demo with extra songs, so 20
// different songs can play). Prints
//  - the CPU of this process while one song plays (repeated), with the player beside the list
//    (wide window), on the player screen (narrow window) and with only the mini player;
//  - resident memory after the first song played and after 20 songs in a row;
//  - the time from the end of a song to the next song sounding, the queue moving on by itself.
// Usage (a display and a sound server are needed):
//   player_window_bench PATH_TO_ORVANE_SERVER
#include "qt_audio_player.h"

#include "features/auth/repositories/auth_local_repository.h"
#include "features/auth/repositories/auth_remote_repository.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/player/viewmodel/audio_player_provider.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/songs/repositories/songs_local_repository.h"
#include "features/songs/viewmodel/songs_screen_view_model.h"

#include "core/constants/dot_env.h"
#include "core/platform/service_providers.h"
#include "core/router/app_router_provider.h"
#include "core/state/state.h"
#include "core/theme/app_style.h"
#include "core/theme/icon_font.h"
#include "core/view/view_model.h"
#include "core/widgets/snackbar_center.h"

#include "support/event_loop.h"
#include "support/fakes/fake_desktop_services.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_secure_key_store.h"
#include "support/pending.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

void qml_register_types_Orvane_App();

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

double cpuSeconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMegabytes()
{
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly))
    return 0;
  return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Runs the event loop for a while, as the app does while the user listens: idle between events
// (runUntil would spin and count as load).
void live(int milliseconds)
{
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Per cent of one core used by the whole process over the next stretch of time.
double cpuPercentOver(int milliseconds)
{
  const double before = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  live(milliseconds);
  return 100.0 * (cpuSeconds() - before) / (double(wall.elapsed()) / 1000.0);
}

QString startServer(QProcess& server, const QString& program, const QString& folder)
{
  server.setProcessChannelMode(QProcess::MergedChannels);
  server.start(program, {QStringLiteral("--demo"), QStringLiteral("--demo-songs"), QStringLiteral("12"), QStringLiteral("--port"),
                         QStringLiteral("0"), QStringLiteral("--data"), folder});
  QString base;
  runUntil([&] {
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    if (line.startsWith(QStringLiteral("Orvane server on ")))
      base = line.mid(17);
    return !base.isEmpty();
  }, 60000);
  return base;
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  if (argc < 2) {
    std::fprintf(stderr, "Usage: player_window_bench PATH_TO_ORVANE_SERVER\n");
    return 2;
  }
  QTemporaryDir data;
  QProcess server;
  const QString base = startServer(server, QString::fromUtf8(argv[1]), data.path());
  if (base.isEmpty()) {
    std::fprintf(stderr, "orvane-server did not start\n");
    return 1;
  }
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + base);

  FakePreferences preferences;
  FakeSecureKeyStore keyStore;
  SystemClock clock;
  AuthRemoteRepository accounts(clock);
  const auto demo = finished(accounts.login(QStringLiteral("demo@orvane.test"), QStringLiteral("demo-password")));
  if (!demo.isSuccess())
    return 1;
  auto player = std::make_shared<QtAudioPlayer>();
  auto session = std::make_shared<AuthLocalRepository>(preferences, keyStore, demo.value().token);
  state::Container container({state::overrideWith(authLocalRepositoryProvider, session),
                              state::overrideWith(songsLocalRepositoryProvider, std::make_shared<SongsLocalRepository>(preferences)),
                              state::overrideWith(clipboardProvider, std::shared_ptr<Clipboard>(std::make_shared<FakeClipboard>())),
                              state::overrideWith(urlOpenerProvider, std::shared_ptr<UrlOpener>(std::make_shared<FakeUrlOpener>())),
                              state::overrideWith(hostNameProvider, std::shared_ptr<HostName>(std::make_shared<FakeHostName>())),
                              state::overrideWith(audioPlayerProvider, std::shared_ptr<AudioPlayer>(player))});
  runUntil([&] { return container.read(currentUserProvider).hasData(); }, 10000);

  qml_register_types_Orvane_App();
  applyAppStyle();
  loadIconFont(QStringLiteral(ORVANE_ASSET_DIR));
  AppAssets::setFolder(QStringLiteral(ORVANE_ASSET_DIR));
  QQuickView view;
  view.engine()->addImportPath(QStringLiteral("qrc:/"));
  ViewModel::setContainerFor(*view.engine(), container);
  auto router = container.read(appRouterProvider);
  view.resize(1280, 720);
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.setSource(QUrl(QStringLiteral("qrc:/Orvane/App/qml/MyApp.qml")));
  view.show();
  runUntil([&] { return router->location() == QStringLiteral("/home"); }, 10000);

  HomeViewModel home;
  home.attach(container);
  runUntil([&] { return home.listState() == QStringLiteral("data"); }, 10000);
  while (home.hasMore()) {
    const int loaded = home.songs()->count();
    home.loadMore();
    runUntil([&] { return home.songs()->count() > loaded; }, 10000);
  }
  const QList<SongModel> songs = home.songs()->songs();
  auto current = container.readHolder(currentSongProvider);
  auto queue = container.readHolder(playQueueProvider);
  const auto playingFor = [&](const QString& id, Milliseconds at) {
    return runUntil([&] {
      const auto song = container.read(currentSongProvider);
      return song && song->id == id && player->state().playing && player->state().processing == ProcessingState::Ready &&
             player->position() > at;
    }, 15000);
  };

  // One song, again and again, while the window shows it three ways.
  home.playSong(0);
  queue->setRepeat(QueueRepeat::one);
  if (!playingFor(songs[0].id, 500ms)) {
    std::fprintf(stderr, "the first song did not play\n");
    return 1;
  }
  const double firstSongMemory = residentMegabytes();
  live(2000);
  std::printf("CPU while a song plays, player beside the list (1280x720): %.1f %% of one core\n", cpuPercentOver(15000));
  view.resize(480, 840);
  router->push(QStringLiteral("/player"), QVariant::fromValue(songs[0]));
  live(2000);
  std::printf("CPU while a song plays, player screen (480x840): %.1f %% of one core\n", cpuPercentOver(15000));
  router->pop();
  live(2000);
  std::printf("CPU while a song plays, mini player only (480x840): %.1f %% of one core\n", cpuPercentOver(15000));

  // Twenty songs in a row, a few seconds each.
  queue->setRepeat(QueueRepeat::off);
  int played = 1;
  for (int i = 1; i < songs.size() && played < 20; ++i, ++played) {
    finished(queue->next());
    if (!playingFor(songs[i].id, 1000ms)) {
      std::fprintf(stderr, "song %d did not play\n", i + 1);
      return 1;
    }
  }
  std::printf("resident memory: %.1f MB after the first song, %.1f MB after %d songs\n", firstSongMemory,
              residentMegabytes(), played);

  // The end of a song to the next one sounding: its first position past zero.
  std::vector<double> gaps;
  QElapsedTimer sinceEnd;
  QObject::connect(player.get(), &AudioPlayer::stateChanged, [&] {
    if (player->state().processing == ProcessingState::Completed)
      sinceEnd.start();
  });
  int from = int(songs.size()) - 8;
  finished(queue->playFromQueue(songs[from]));
  for (int i = 0; i < 6; ++i, ++from) {
    if (!playingFor(songs[from].id, 100ms))
      return 1;
    const auto duration = player->duration().value_or(30000ms);
    finished(current->seek(duration - 1000ms));
    sinceEnd.invalidate();
    if (!playingFor(songs[from + 1].id, 0ms) || !sinceEnd.isValid())
      return 1;
    gaps.push_back(double(sinceEnd.nsecsElapsed()) / 1e6);
  }
  std::sort(gaps.begin(), gaps.end());
  std::printf("end of a song to the next sounding: median %.0f ms, worst %.0f ms (%zu songs)\n", gaps[gaps.size() / 2],
              gaps.back(), gaps.size());

  server.kill();
  server.waitForFinished();
  return 0;
}
