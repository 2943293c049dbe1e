// Scrolling a long list in a real window: the app's screens in this process, and the list moved by
// a fixed step every frame until its last row. Prints the frame times and resident memory.
//  - "home" (the default): orvane-server (another process) with extra demo songs; a search that
//    matches every extra song; pages load on the way, as the list asks for them.
//  - "playlist": a playlist of all the extra songs, made through the server first; prints also
//    how long the playlist's screen takes from opening to its songs shown.
//  - "covers": the songs come from a scripted server in this process instead, each with a cover
//    of its own (a different picture at a different address); the list is scrolled through twice,
//    and memory (resident, and its anonymous part) is printed after each pass and after a minute
//    of rest, beside an empty Qt Quick Controls window's.
// Usage (a display is needed):
//   song_scroll_bench PATH_TO_ORVANE_SERVER [SONGS] [PIXELS_PER_FRAME] [home|playlist]
//   song_scroll_bench - [SONGS] [PIXELS_PER_FRAME] covers
#include "features/playlists/repositories/playlists_repository.h"
#include "features/playlists/viewmodel/playlist_detail_view_model.h"
#include "features/songs/repositories/songs_repository.h"
#include "features/library/viewmodel/songs_screen_view_model.h"

#include "support/bench_app.h"
#include "support/fakes/fake_audio_player.h"
#include "support/item_tree.h"
#include "support/scripted_songs.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace orvane;
using namespace orvane::bench;
using namespace orvane::testing;

namespace {

// A playlist of every extra demo song, made through the server as the app would.
QString makePlaylistOfAllSongs(Clock& clock, const QString& token)
{
  SongsRepository songs(clock);
  PlaylistsRepository playlists(clock);
  const auto created = finished(playlists.create(token, QStringLiteral("Everything")));
  if (!created.isSuccess())
    return {};
  std::optional<QString> cursor;
  do {
    const auto page = finished(songs.getSongs(cursor, QStringLiteral("Demo Song"), SongScope::all, token));
    if (!page.isSuccess())
      return {};
    for (const SongModel& song : page.value().items) {
      if (!finished(playlists.addSong(token, created.value().id, song.id)).isSuccess())
        return {};
    }
    cursor = page.value().nextCursor;
  } while (cursor);
  return created.value().id;
}

// Waits without spinning, so the figure after it is of a process at rest.
void rest(std::chrono::milliseconds time)
{
  QEventLoop idle;
  QTimer::singleShot(time, &idle, &QEventLoop::quit);
  idle.exec();
}

// An empty Qt Quick Controls window (built beside this benchmark) once it has settled.
ResidentMemory emptyWindowMemory()
{
  QProcess window;
  window.start(QCoreApplication::applicationDirPath() + QStringLiteral("/empty_controls_window"));
  if (!window.waitForStarted())
    return {};
  rest(std::chrono::seconds(5));
  const ResidentMemory memory = residentMemoryOf(QString::number(window.processId()));
  window.kill();
  window.waitForFinished();
  return memory;
}

void printMemory(const char* when, const ResidentMemory& memory)
{
  std::printf("%-34s resident %6.1f MB, anonymous %6.1f MB\n", when, memory.megabytes, memory.anonymousMegabytes);
}

// Moves the list by step every frame from where it is to its last row, loading pages on the way
// as the list asks for them; the frame times, in milliseconds, are the times between two frames.
// The step is taken as each frame begins, on the window's thread, whichever render loop runs.
std::vector<double> scrollToTheEnd(QQuickView& view, QQuickItem& list, double step, const std::function<bool()>& hasMore)
{
  std::vector<double> frames;
  QElapsedTimer sinceLastFrame;
  bool atEnd = false;
  QObject pacing;  // what is still queued for it goes with it
  QObject::connect(&view, &QQuickWindow::afterAnimating, &pacing, [&] {
    if (sinceLastFrame.isValid())
      frames.push_back(double(sinceLastFrame.nsecsElapsed()) / 1e6);
    sinceLastFrame.start();
    const double end = list.property("contentHeight").toDouble() - list.height();
    const double next = std::min(end, list.property("contentY").toDouble() + step);
    atEnd = !hasMore() && next >= end;
    list.setProperty("contentY", next);
    view.update();
  });
  view.update();
  // At most ten minutes, however slow the machine. Objects let go with deleteLater go between
  // frames, as in the program's own loop (not in events processed outside any running loop).
  runUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return atEnd || frames.size() > 200000;
  }, 600000);
  if (!atEnd)
    std::printf("stopped before the end of the list, at %.0f px\n", list.property("contentY").toDouble());
  return frames;
}

void printFrames(std::vector<double> frames, int rows, double step, double seconds)
{
  std::sort(frames.begin(), frames.end());
  const auto over = std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 50; });
  std::printf("%d rows scrolled in %zu frames (%.0f px a frame), %.1f s\n", rows, frames.size(), step, seconds);
  std::printf("frame time: median %.1f ms, 99th percentile %.1f ms, worst %.1f ms; %lld frames over 50 ms\n",
              frames[frames.size() / 2], frames[frames.size() * 99 / 100], frames.back(), static_cast<long long>(over));
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2) {
    std::fprintf(stderr, "Usage: song_scroll_bench PATH_TO_ORVANE_SERVER [SONGS] [PIXELS_PER_FRAME] [home|playlist]\n"
                         "       song_scroll_bench - [SONGS] [PIXELS_PER_FRAME] covers\n");
    return 2;
  }
  const int songs = argc > 2 ? QString::fromUtf8(argv[2]).toInt() : 10000;
  const double step = argc > 3 ? QString::fromUtf8(argv[3]).toDouble() : 200.0;
  const QString mode = argc > 4 ? QString::fromUtf8(argv[4]) : QStringLiteral("home");
  const bool playlistMode = mode == QStringLiteral("playlist");
  const bool coversMode = mode == QStringLiteral("covers");
  std::unique_ptr<DemoServerProcess> server;
  ScriptedHttpPeer peer;
  if (coversMode) {
    serveSongsWithCovers(peer, songs);
    peer.channel.accepting = true;
    DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + peer.baseUrl());
  } else {
    server = std::make_unique<DemoServerProcess>(QString::fromUtf8(argv[1]), songs);
    if (!server->started())
      return 1;
  }
  SignedInApp app(std::make_shared<FakeAudioPlayer>());
  if (!app.signedIn())
    return 1;
  state::Container& container = app.container();
  QQuickView view;
  showApp(view, container, QSize(1280, 720));
  HomeViewModel* home = nullptr;
  runUntil([&] {
    home = lastBelow<HomeViewModel>(view.rootObject());
    return home && home->listState() == QStringLiteral("data");
  }, 10000);
  if (!home) {
    std::fprintf(stderr, "the home screen did not load\n");
    return 1;
  }
  double idle = residentMegabytes();

  if (playlistMode) {
    const QString playlistId = makePlaylistOfAllSongs(app.clock, app.token());
    if (playlistId.isEmpty()) {
      std::fprintf(stderr, "the playlist could not be made\n");
      return 1;
    }
    idle = residentMegabytes();  // the 2,000 requests that made it are not the screen's
    QElapsedTimer opening;
    opening.start();
    container.read(appRouterProvider)->push(QStringLiteral("/playlists/") + playlistId);
    PlaylistDetailViewModel* detail = nullptr;
    runUntil([&] {
      detail = lastBelow<PlaylistDetailViewModel>(view.rootObject());
      return detail && detail->songs()->count() > 0;
    }, 60000);
    if (!detail)
      return 1;
    std::printf("playlist of %d songs shown %lld ms after opening it; resident memory then %.1f MB\n",
                detail->songs()->count(), static_cast<long long>(opening.elapsed()), residentMegabytes());
  } else {
    home->submitSearch(coversMode ? QStringLiteral("Song") : QStringLiteral("Demo Song"));
  }
  QQuickItem* list = nullptr;
  runUntil([&] {
    list = qobject_cast<QQuickItem*>(lastObjectBelow(view.rootObject(), [](QObject* o) {
      return o->inherits("QQuickListView") && qobject_cast<QQuickItem*>(o)->isVisible() && o->property("count").toInt() > 0;
    }));
    return list != nullptr;
  }, 30000);
  if (!list) {
    std::fprintf(stderr, "no list of songs is shown\n");
    return 1;
  }
  if (coversMode)
    printMemory("on Home, before the list:", residentMemoryOf());

  const auto hasMore = [&] { return !playlistMode && home->hasMore(); };
  QElapsedTimer total;
  total.start();
  const std::vector<double> frames = scrollToTheEnd(view, *list, step, hasMore);
  printFrames(frames, list->property("count").toInt(), step, total.elapsed() / 1000.0);
  if (!coversMode) {
    std::printf("resident memory: %.1f MB before the list, %.1f MB with every song loaded and scrolled (+%.1f MB)\n",
                idle, residentMegabytes(), residentMegabytes() - idle);
    return 0;
  }
  printMemory("after the first pass:", residentMemoryOf());
  list->setProperty("contentY", 0);
  total.restart();
  const std::vector<double> again = scrollToTheEnd(view, *list, step, hasMore);
  printFrames(again, list->property("count").toInt(), step, total.elapsed() / 1000.0);
  printMemory("after the second pass:", residentMemoryOf());
  rest(std::chrono::minutes(1));
  printMemory("after a minute at rest:", residentMemoryOf());
  printMemory("an empty Controls window:", emptyWindowMemory());
  return 0;
}
