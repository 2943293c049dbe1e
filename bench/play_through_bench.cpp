// A queue played through for two hours, on the virtual clock: the app's screens in a real window
// (Home with the mini player), signed in to a scripted server of 40 songs with covers, and a
// player without sound whose position moves a second at a time and that goes on into the next
// song without a gap, as the real player does (repeat all, three minutes a song). Prints resident
// memory once the first song has played and every 15 minutes of playing after it, and the growth.
// Usage (a display is needed):
//   play_through_bench [MINUTES]
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"

#include "support/bench_app.h"
#include "support/fakes/fake_audio_player.h"
#include "support/pending.h"
#include "support/scripted_songs.h"
#include "support/virtual_clock.h"

#include <QGuiApplication>

#include <cstdio>

using namespace orvane;
using namespace orvane::bench;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

constexpr int queueLength = 40;
constexpr auto songLength = 180s;

QList<SongModel> queueOf(const QString& server)
{
  QList<SongModel> songs;
  const QList<double> waveform = benchWaveform();
  for (int number = 1; number <= queueLength; ++number) {
    SongModel song;
    song.id = QString::number(number);
    song.songName = QStringLiteral("Song ") + song.id;
    song.artist = QStringLiteral("Artist");
    song.songUrl = server + QStringLiteral("/media/audio/") + song.id + QStringLiteral(".ogg");
    song.thumbnailUrl = server + QStringLiteral("/covers/") + song.id + QStringLiteral(".png");
    song.waveform = waveform;
    songs.append(song);
  }
  return songs;
}

// One second of playing: the position moves on, and at the end of a song the player goes on into
// the next one (or reports the end when it was given none).
void playOneSecond(VirtualClock& clock, FakeAudioPlayer& player)
{
  clock.advance(1s);
  player.currentPosition += 1s;
  Q_EMIT player.positionChanged();
  if (player.currentPosition >= songLength) {
    if (player.hint)
      player.crossIntoNext();
    else
      player.reachEnd();
  }
  flushEvents();
  // What the program's own loop does at every turn: objects let go with deleteLater (a player view
  // replaced by the next song's) go now. Events processed from here, outside any running loop,
  // would keep them until the end.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int minutes = argc > 1 ? QString::fromUtf8(argv[1]).toInt() : 120;
  ScriptedHttpPeer peer;
  serveSongsWithCovers(peer, queueLength);
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + peer.baseUrl());
  auto clock = std::make_shared<VirtualClock>();
  auto player = std::make_shared<FakeAudioPlayer>();
  player->durationToReport = songLength;
  SignedInApp app(player, clock);
  if (!app.signedIn())
    return 1;
  QQuickView view;
  showApp(view, app.container(), QSize(1280, 720));

  auto queue = app.container().readHolder(playQueueProvider);
  const QList<SongModel> songs = queueOf(peer.baseUrl());
  queue->setQueue(songs);
  queue->setRepeat(QueueRepeat::all);
  auto starting = start(queue->playFromQueue(songs.first()));
  if (!runUntil([&] { return player->state().playing; }, 10000)) {
    std::fprintf(stderr, "the queue did not start\n");
    return 1;
  }
  for (auto second = 0s; second < songLength; ++second)
    playOneSecond(*clock, *player);
  const ResidentMemory first = residentMemoryOf();
  std::printf("after the first song:  resident %.1f MB, anonymous %.1f MB\n", first.megabytes, first.anonymousMegabytes);

  ResidentMemory last = first;
  for (int minute = 1; minute <= minutes; ++minute) {
    for (int second = 0; second < 60; ++second)
      playOneSecond(*clock, *player);
    if (minute % 15 == 0) {
      last = residentMemoryOf();
      std::printf("after %3d minutes:     resident %.1f MB, anonymous %.1f MB (song %s)\n", minute, last.megabytes,
                  last.anonymousMegabytes, qPrintable(player->item.title));
    }
  }
  std::printf("growth over %d minutes: %+.1f MB resident (%+.1f %%), %+.1f MB anonymous\n", minutes,
              last.megabytes - first.megabytes, 100.0 * (last.megabytes - first.megabytes) / first.megabytes,
              last.anonymousMegabytes - first.anonymousMegabytes);
  return 0;
}
