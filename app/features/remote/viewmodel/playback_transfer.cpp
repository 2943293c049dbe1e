/*
 * Moves playback between this device and a chosen one in three steps. It first takes the song,
 * position and playing flag from whichever side plays now. It then stops that side, switches the
 * output, and starts the target. The local side is read straight from the player. A controlled
 * device is read from its last mirrored state, so its position is only as fresh as its last
 * report.
 */
#include "playback_transfer.h"

#include "remote_connection.h"
#include "remote_output.h"

#include "features/remote/model/channel_frames.h"

#include "features/player/viewmodel/audio_player_provider.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"

namespace orvane {

QCoro::Task<> PlaybackTransfer::to(std::optional<QString> target)
{
  // The copy lives in the coroutine frame, so the ref stays valid across the awaits below.
  const std::shared_ptr<state::Ref> ref = ref_;
  const std::optional<QString> current = ref->read(remoteOutputProvider);
  if (target == current)
    co_return;
  std::optional<SongModel> song;
  Milliseconds position{0};
  bool playing = false;
  if (!current) {
    song = ref->read(currentSongProvider);
    position = ref->read(audioPlayerProvider)->position();
    playing = ref->readHolder(currentSongProvider)->playsOrWillPlay();
  } else {
    // Before the first mirror arrives, song stays empty and playing stays false, so the target
    // only gets a sync.
    if (const auto mirror = ref->read(remotePlaybackProvider)) {
      song = mirror->song;
      position = Milliseconds(mirror->positionMs);
      playing = mirror->playing;
    }
    ref->readHolder(remoteConnectionProvider)->sendCommand(*current, QStringLiteral("pause"));
  }
  // The queue is read before the output changes, and it goes out with the song in the play
  // command.
  const QList<SongModel> queue = ref->read(playQueueProvider).songs;
  if (!current && playing) {
    auto currentSong = ref->readHolder(currentSongProvider);
    co_await currentSong->pause();
  }
  // The output is switched only after the local pause has finished.
  ref->readHolder(remoteOutputProvider)->set(target);
  if (!target) {
    auto currentSong = ref->readHolder(currentSongProvider);
    co_await currentSong->takeOver(song, position, playing);
    co_return;
  }
  auto connection = ref->readHolder(remoteConnectionProvider);
  if (!song || !playing) {
    connection->sendCommand(*target, QStringLiteral("sync"));
    co_return;
  }
  connection->sendCommand(*target, QStringLiteral("play"), playCommandData(*song, queue, position));
}

}  // namespace orvane
