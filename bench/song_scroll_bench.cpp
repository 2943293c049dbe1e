// Scrolling a long list in a real window: orvane-server (another process) with extra demo songs,
// the app's screens in this process, and the list moved by a fixed step every frame until its
// last row. Prints the frame times and resident memory.
//  - "home" (the default): a search that matches every extra song; pages load on the way, as the
//    list asks for them.
//  - "playlist": a playlist of all the extra songs, made through the server first; prints also
//    how long the playlist's screen takes from opening to its songs shown.
// Usage (a display is needed):
//   song_scroll_bench PATH_TO_ORVANE_SERVER [SONGS] [PIXELS_PER_FRAME] [home|playlist]
#include "features/playlists/repositories/playlists_repository.h"
#include "features/playlists/viewmodel/playlist_detail_view_model.h"
#include "features/songs/repositories/songs_repository.h"
#include "features/library/viewmodel/songs_screen_view_model.h"

#include "support/bench_app.h"
#include "support/fakes/fake_audio_player.h"
#include "support/item_tree.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>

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

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2) {
    std::fprintf(stderr, "Usage: song_scroll_bench PATH_TO_ORVANE_SERVER [SONGS] [PIXELS_PER_FRAME] [home|playlist]\n");
    return 2;
  }
  const int songs = argc > 2 ? QString::fromUtf8(argv[2]).toInt() : 10000;
  const double step = argc > 3 ? QString::fromUtf8(argv[3]).toDouble() : 200.0;
  const bool playlistMode = argc > 4 && QString::fromUtf8(argv[4]) == QStringLiteral("playlist");
  DemoServerProcess server(QString::fromUtf8(argv[1]), songs);
  if (!server.started())
    return 1;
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
    home->submitSearch(QStringLiteral("Demo Song"));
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

  // One step a frame; the frame time is the time between two frames on screen.
  std::vector<double> frames;
  QElapsedTimer sinceLastFrame;
  bool atEnd = false;
  QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
    if (sinceLastFrame.isValid())
      frames.push_back(double(sinceLastFrame.nsecsElapsed()) / 1e6);
    sinceLastFrame.start();
    const double end = list->property("contentHeight").toDouble() - list->height();
    const double next = std::min(end, list->property("contentY").toDouble() + step);
    atEnd = (playlistMode || !home->hasMore()) && next >= end;
    list->setProperty("contentY", next);
  });
  QElapsedTimer total;
  total.start();
  view.update();
  // At most ten minutes, however slow the machine.
  runUntil([&] { return atEnd || frames.size() > 200000; }, 600000);
  if (!atEnd)
    std::printf("stopped before the end of the list, at %.0f px\n", list->property("contentY").toDouble());

  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  const auto over = std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 50; });
  std::printf("%d rows scrolled in %zu frames (%.0f px a frame), %.1f s\n", list->property("count").toInt(), frames.size(), step,
              total.elapsed() / 1000.0);
  std::printf("frame time: median %.1f ms, 99th percentile %.1f ms, worst %.1f ms; %lld frames over 50 ms\n",
              sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sorted.back(), static_cast<long long>(over));
  std::printf("resident memory: %.1f MB before the list, %.1f MB with every song loaded and scrolled (+%.1f MB)\n", idle,
              residentMegabytes(), residentMegabytes() - idle);
  return 0;
}
