// The home list paging through a large library: orvane-server (another process) with 10,000 extra
// demo songs; the songs screen's view-model loads every page as scrolling to the end would.
// Prints the time and this process's resident memory before and after.
// Usage: song_list_scale_bench PATH_TO_ORVANE_SERVER [SONGS]
#include "features/auth/repositories/auth_local_repository.h"
#include "features/auth/repositories/auth_remote_repository.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/player/viewmodel/audio_player_provider.h"
#include "features/songs/repositories/songs_local_repository.h"
#include "features/songs/viewmodel/songs_screen_view_model.h"

#include "core/constants/dot_env.h"
#include "core/platform/service_providers.h"
#include "core/state/state.h"

#include "support/event_loop.h"
#include "support/fakes/fake_audio_player.h"
#include "support/fakes/fake_desktop_services.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_secure_key_store.h"
#include "support/pending.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

double residentMegabytes()
{
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "Usage: song_list_scale_bench PATH_TO_ORVANE_SERVER [SONGS]\n");
    return 2;
  }
  const QString songs = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("10000");
  QTemporaryDir data;
  QProcess server;
  server.setProcessChannelMode(QProcess::MergedChannels);
  server.start(QString::fromUtf8(argv[1]), {QStringLiteral("--demo"), QStringLiteral("--demo-songs"), songs,
                                            QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path()});
  QString base;
  runUntil([&] {
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    if (line.startsWith(QStringLiteral("Orvane server on ")))
      base = line.mid(17);
    return !base.isEmpty();
  }, 120000);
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
  auto session = std::make_shared<AuthLocalRepository>(preferences, keyStore, demo.value().token);
  state::Container container({state::overrideWith(authLocalRepositoryProvider, session),
                              state::overrideWith(songsLocalRepositoryProvider, std::make_shared<SongsLocalRepository>(preferences)),
                              state::overrideWith(clipboardProvider, std::shared_ptr<Clipboard>(std::make_shared<FakeClipboard>())),
                              state::overrideWith(audioPlayerProvider, std::shared_ptr<AudioPlayer>(std::make_shared<FakeAudioPlayer>()))});
  runUntil([&] { return container.read(currentUserProvider).hasData(); });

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
  server.kill();
  server.waitForFinished();
  return 0;
}
