// The whole app in a real window while songs play: the QML screens, the player core and the real
// libmpv player, against orvane-server as its own process (--demo with extra songs, so 20
// different songs can play). Prints
//  - the CPU of this process while one song plays (repeated), with the player beside the list
//    (wide window), on the player screen (narrow window) and with only the mini player;
//  - resident memory after the first song played and after 20 songs in a row;
//  - the time from the end of a song to the next song sounding, the queue moving on by itself.
// Usage (a display and a sound server are needed):
//   player_window_bench PATH_TO_ORVANE_SERVER
#include "mpv_audio_player.h"

#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/songs/viewmodel/songs_screen_view_model.h"

#include "support/bench_app.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace orvane;
using namespace orvane::bench;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

double cpuSeconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  if (argc < 2) {
    std::fprintf(stderr, "Usage: player_window_bench PATH_TO_ORVANE_SERVER\n");
    return 2;
  }
  DemoServerProcess server(QString::fromUtf8(argv[1]), 12);
  if (!server.started()) {
    std::fprintf(stderr, "orvane-server did not start\n");
    return 1;
  }
  auto player = std::make_shared<MpvAudioPlayer>();
  SignedInApp app(player);
  if (!app.signedIn())
    return 1;
  state::Container& container = app.container();
  QQuickView view;
  showApp(view, container, QSize(1280, 720));
  auto router = container.read(appRouterProvider);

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

  return 0;
}
