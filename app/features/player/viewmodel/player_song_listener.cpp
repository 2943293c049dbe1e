/*
 * Builds the pair of handlers, for edits and for deletes, that the song change listeners call.
 */
#include "player_song_listener.h"

#include "current_song.h"
#include "play_queue.h"

namespace orvane {

namespace {

void followEdit(state::Ref& ref, const SongModel& changed)
{
  ref.readHolder(currentSongProvider)->replaceSong(changed);
  ref.readHolder(playQueueProvider)->replaceSong(changed);
}

QCoro::Task<> forgetDeleted(std::shared_ptr<state::Ref> ref, QString songId)
{
  // The ref is held by a shared pointer, so it stays valid across the await; the song leaves the
  // queue only after the stop has finished.
  co_await ref->readHolder(currentSongProvider)->stopIfCurrent(songId);
  ref->readHolder(playQueueProvider)->removeSong(songId);
}

}  // namespace

SongChangeListener playerSongListener() { return {followEdit, forgetDeleted}; }

}  // namespace orvane
