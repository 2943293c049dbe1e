// Remote control on loopback: the laptop sends a command to the TV over the reference server's
// device channel, the TV's real player carries it out, and the laptop sees the TV's new state.
// Alternates pause/play and seeks; prints the median, 99th percentile and worst round trip.
// With "fake" the TV plays with a player without sound, which answers at once: what remains is
// the channel and the two apps.
//
// usage: with_sound_server.sh remote_command_bench ORVANE_SERVER [ROUNDS=200] [real|fake]
#include "mpv_audio_player.h"

#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/remote/viewmodel/playback_transfer.h"
#include "features/remote/viewmodel/remote_connection.h"
#include "features/remote/viewmodel/remote_output.h"
#include "features/remote/viewmodel/remote_receiver.h"
#include "features/songs/viewmodel/song_list.h"

#include "support/bench_app.h"
#include "support/fakes/fake_audio_player.h"

#include <QGuiApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

namespace {

// The shell of each app: the queue and the receiver run from the first main screen on.
std::unique_ptr<state::Consumer> shellOf(state::Container& container)
{
  auto shell = std::make_unique<state::Consumer>(container);
  shell->watch(playQueueProvider, [] {});
  shell->watch(remoteReceiverProvider, [] {});
  return shell;
}

bool online(state::Container& container)
{
  const RemoteConnectionState channel = container.read(remoteConnectionProvider);
  return channel.connected && channel.others().size() == 1;
}

double percentile(std::vector<double> values, double share)
{
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: remote_command_bench ORVANE_SERVER [ROUNDS=200] [real|fake]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(2, QByteArray(argv[2]).toInt()) : 200;
  DemoServerProcess server(QString::fromLocal8Bit(argv[1]), 0);
  if (!server.started())
    return 1;
  SignedInApp laptop(std::make_shared<testing::FakeAudioPlayer>());
  const bool fakeTv = argc > 3 && QByteArray(argv[3]) == "fake";
  SignedInApp tv(fakeTv ? std::shared_ptr<AudioPlayer>(std::make_shared<testing::FakeAudioPlayer>())
                        : std::shared_ptr<AudioPlayer>(std::make_shared<MpvAudioPlayer>()));
  if (!laptop.signedIn() || !tv.signedIn())
    return 1;
  state::Container& here = laptop.container();
  const auto shells = {shellOf(here), shellOf(tv.container())};
  if (!testing::runUntil([&] { return online(here) && online(tv.container()); }, 10000)) {
    std::fprintf(stderr, "The devices did not find each other.\n");
    return 1;
  }
  state::Consumer songs(here);
  songs.watch(songListProvider(SongListKey{}), [] {});
  testing::runUntil([&] { return here.read(songListProvider(SongListKey{})).hasData(); }, 10000);
  const SongModel song = here.read(songListProvider(SongListKey{})).valueOrNone()->items.first();

  auto transfer = here.read(playbackTransferProvider);
  testing::finished(transfer->to(tv.container().read(remoteConnectionProvider).deviceId));
  auto current = here.readHolder(currentSongProvider);
  here.readHolder(playQueueProvider)->setQueue({song});
  testing::finished(current->playOrToggle(song));
  const auto mirror = [&] { return here.read(remotePlaybackProvider); };
  if (!testing::runUntil([&] { return mirror() && mirror()->playing && !mirror()->loading; }, 20000)) {
    std::fprintf(stderr, "The TV did not start playing.\n");
    return 1;
  }

  // Repeat one: a song that ends starts again instead of stopping the rounds.
  auto queue = here.readHolder(playQueueProvider);
  queue->cycleRepeat();
  queue->cycleRepeat();
  std::vector<double> milliseconds;
  std::vector<double> toggles;
  std::vector<double> seeks;
  bool playing = true;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer elapsed;
    elapsed.start();
    bool answered = false;
    if (round % 2 == 0) {
      playing = !playing;
      testing::finished(current->togglePlay());
      answered = testing::runUntil([&] { return mirror()->playing == playing; }, 5000);
    } else {
      // Within the shortest demo song (18 s).
      const qint64 target = 2'000 + (round % 7) * 2'000;
      testing::finished(current->seek(Milliseconds(target)));
      answered = testing::runUntil([&] {
        return mirror()->positionMs >= target && mirror()->positionMs < target + 500;
      }, 5000);
    }
    if (!answered) {
      std::fprintf(stderr, "Round %d got no answer.\n", round);
      return 1;
    }
    const double took = double(elapsed.nsecsElapsed()) / 1e6;
    milliseconds.push_back(took);
    (round % 2 == 0 ? toggles : seeks).push_back(took);
  }
  std::printf("%d commands (pause/play and seek by turns) to a TV with the %s player, command to its new state back:\n",
              rounds, fakeTv ? "soundless" : "real");
  const auto print = [](const char* what, const std::vector<double>& values) {
    std::printf("  %-10s median %.1f ms, p99 %.1f ms, worst %.1f ms\n", what, percentile(values, 0.5),
                percentile(values, 0.99), percentile(values, 1.0));
  };
  print("all", milliseconds);
  print("pause/play", toggles);
  print("seek", seeks);
  return 0;
}
