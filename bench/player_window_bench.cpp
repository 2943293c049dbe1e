// The whole app in a real window while songs play: the QML screens, the player core and the real
// libmpv player, against orvane-server as its own process (--demo with extra songs, so 20
// different songs can play). Prints
//  - the CPU of this process (and how much of it the audio engine's threads took) and the
//    window's frames per second while a 4-minute song plays, with
//    the player beside the list (wide window), on the player screen (narrow window), with only
//    the mini player, and with the shell hidden under the upload screen;
//  - resident memory after the first song played, and before and every ten songs of SONGS in a
//    row (20 unless given; the demo songs again from the first when there are more), which tells
//    a heap that settles from one that keeps growing.
// Usage (a display and a sound server are needed):
//   player_window_bench PATH_TO_ORVANE_SERVER [SONGS]
#include "mpv_audio_player.h"

#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/library/viewmodel/songs_screen_view_model.h"

#include "support/bench_app.h"
#include "support/encoded_audio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// CPU seconds of libmpv's threads (named "mpv/…") and of the sound server client's loop that
// libmpv starts: the audio engine, which costs the same whatever the window shows. The rest of the
// process is the window and the app.
double audioEngineCpuSeconds()
{
  const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
  double seconds = 0;
  for (const QString& thread : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
      continue;  // ended meanwhile
    // "tid (name) state …": the name may hold spaces and parentheses, so it ends at the last ')'.
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
      continue;
    const QByteArray name = line.mid(open + 1, close - open - 1);
    if (!name.startsWith("mpv/") && name != "threaded-ml")
      continue;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() > 12)  // utime and stime: fields 14 and 15 of the line
      seconds += (fields[11].toDouble() + fields[12].toDouble()) / ticksPerSecond;
  }
  return seconds;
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
  const double engineBefore = audioEngineCpuSeconds();
  QElapsedTimer wall;
  wall.start();
  live(milliseconds);
  const double seconds = double(wall.elapsed()) / 1000.0;
  QObject::disconnect(counting);
  const double total = 100.0 * (cpuSeconds() - before) / seconds;
  const double engine = 100.0 * (audioEngineCpuSeconds() - engineBefore) / seconds;
  std::printf("While a 4-minute song plays, %s: CPU %.1f %% of one core (window and app %.1f %%, audio engine %.1f %%), "
              "%.1f frames/s\n",
              what, total, total - engine, engine, frames / seconds);
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  if (argc < 2) {
    std::fprintf(stderr, "Usage: player_window_bench PATH_TO_ORVANE_SERVER [SONGS]\n");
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

  // Songs in a row, a few seconds each.
  const int inARow = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  std::printf("resident memory: %.1f MB after the first song, %.1f MB before the songs in a row\n", firstSongMemory,
              residentMegabytes());
  queue->setQueue(songs);
  for (int played = 1; played <= inARow; ++played) {
    const int i = played % static_cast<int>(songs.size());
    if (i == 0)
      finished(current->playOrToggle(songs[0]));
    else
      finished(queue->next());
    if (!playingFor(songs[i].id, 1000ms)) {
      std::fprintf(stderr, "song %d did not play\n", played);
      return 1;
    }
    if (played % 10 == 0 || played == inARow)
      std::printf("resident memory: %.1f MB after %d songs\n", residentMegabytes(), played);
  }
  return 0;
}
