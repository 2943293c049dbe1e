// The whole app in a real window while songs play: the QML screens, the player core and the real
// libmpv player, against orvane-server as its own process (--demo with extra songs, so 20
// different songs can play). Prints
//  - the CPU of this process and the window's frames per second while a 4-minute song plays, with
//    the player beside the list (wide window), on the player screen (narrow window), with only
//    the mini player, and with the shell hidden under the upload screen;
//  - resident memory after the first song played, and before and after 20 songs in a row.
// Usage (a display and a sound server are needed):
//   player_window_bench PATH_TO_ORVANE_SERVER
#include "mpv_audio_player.h"

#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/library/viewmodel/songs_screen_view_model.h"

#include "support/bench_app.h"
#include "support/encoded_audio.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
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

// Per cent of one core used by the whole process, and the frames the window showed per second,
// over the next stretch of time.
void printLoadOver(const char* what, QQuickWindow& window, int milliseconds)
{
  int frames = 0;
  const auto counting = QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
  const double before = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  live(milliseconds);
  const double seconds = double(wall.elapsed()) / 1000.0;
  QObject::disconnect(counting);
  std::printf("While a 4-minute song plays, %s: CPU %.1f %% of one core, %.1f frames/s\n", what,
              100.0 * (cpuSeconds() - before) / seconds, frames / seconds);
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

  // A song of four minutes, a usual length: the demo songs are shorter, which moves the seek
  // bar faster than most songs do.
  QTemporaryDir folder;
  SongModel longSong = songs[0];
  longSong.songUrl = QUrl::fromLocalFile(encodedTone(folder.path(), QStringLiteral("long.ogg"),
                                                    {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, 240))
                         .toString();
  queue->setQueue({longSong});
  finished(current->playOrToggle(longSong));
  if (!playingFor(longSong.id, 500ms)) {
    std::fprintf(stderr, "the first song did not play\n");
    return 1;
  }
  const double firstSongMemory = residentMegabytes();
  live(2000);
  printLoadOver("player beside the list (1280x720)", view, 15000);
  view.resize(480, 840);
  router->push(QStringLiteral("/player"), QVariant::fromValue(longSong));
  live(2000);
  printLoadOver("player screen (480x840)", view, 15000);
  router->pop();
  live(2000);
  printLoadOver("mini player only (480x840)", view, 15000);
  router->push(QStringLiteral("/upload"));
  live(2000);
  printLoadOver("shell hidden under the upload screen (480x840)", view, 15000);
  router->pop();

  // Twenty songs in a row, a few seconds each.
  const double beforeTheSongsMemory = residentMegabytes();
  queue->setQueue(songs);
  int played = 1;
  for (int i = 1; i < songs.size() && played < 20; ++i, ++played) {
    finished(queue->next());
    if (!playingFor(songs[i].id, 1000ms)) {
      std::fprintf(stderr, "song %d did not play\n", i + 1);
      return 1;
    }
  }
  std::printf("resident memory: %.1f MB after the first song, %.1f MB before the songs in a row, %.1f MB after %d songs\n",
              firstSongMemory, beforeTheSongsMemory, residentMegabytes(), played);
  return 0;
}
