// The home list paging through a large library: orvane-server (another process) with 10,000 extra
// demo songs; the songs screen's view-model loads every page as scrolling to the end would.
// Prints the time and this process's resident memory before and after.
// Usage: song_list_scale_bench PATH_TO_ORVANE_SERVER [SONGS]
#include "features/library/viewmodel/songs_screen_view_model.h"

#include "support/bench_app.h"
#include "support/fakes/fake_audio_player.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

using namespace orvane;
using namespace orvane::bench;
using namespace orvane::testing;

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "Usage: song_list_scale_bench PATH_TO_ORVANE_SERVER [SONGS]\n");
    return 2;
  }
  DemoServerProcess server(QString::fromUtf8(argv[1]), argc > 2 ? QString::fromUtf8(argv[2]).toInt() : 10000);
  if (!server.started()) {
    std::fprintf(stderr, "orvane-server did not start\n");
    return 1;
  }
  SignedInApp app(std::make_shared<FakeAudioPlayer>());
  if (!app.signedIn())
    return 1;
  state::Container& container = app.container();

  const double before = residentMegabytes();
  HomeViewModel home;
  home.attach(container);
  QElapsedTimer elapsed;
  elapsed.start();
  runUntil([&] { return home.listState() == QStringLiteral("data"); }, 30000);
  // As scrolling to the end does: the next page each time the last one arrived.
  int pages = 1;
  while (home.hasMore() && pages < 2000) {
    const int loaded = home.songs()->count();
    home.loadMore();
    runUntil([&] { return home.songs()->count() > loaded || !home.loadMoreError().isEmpty(); }, 30000);
    ++pages;
  }
  const qint64 ms = elapsed.elapsed();
  std::printf("%d songs in %d pages: %.1f s (%.1f ms a page)\n", home.songs()->count(), pages, ms / 1000.0,
              double(ms) / pages);
  std::printf("resident memory: %.1f MB before the list, %.1f MB with every song loaded (+%.1f MB)\n", before,
              residentMegabytes(), residentMegabytes() - before);
  return 0;
}
