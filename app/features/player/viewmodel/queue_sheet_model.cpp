/*
 * Backs the queue sheet by copying the play queue's songs into a song list on each queue change
 * and emitting playerChanged whenever the current song or player state moves, so the marker and
 * its playing flag are re-read. A tapped row goes to the queue holder, and playAndSay reports the
 * outcome.
 */
#include "queue_sheet_model.h"

#include "current_song.h"
#include "play_and_say.h"
#include "play_queue.h"
#include "player_streams.h"

namespace orvane {

void QueueSheetModel::onAttached()
{
  cells().watch(playQueueProvider, [this] { songs_.setSongs(cells().read(playQueueProvider).songs); });
  // Filled here once as well, not only on later queue changes.
  songs_.setSongs(cells().read(playQueueProvider).songs);
  cells().watch(currentSongProvider, [this] { Q_EMIT playerChanged(); });
  cells().watch(playerStateProvider, [this] { Q_EMIT playerChanged(); });
}

QString QueueSheetModel::currentId()
{
  const auto current = cells().read(currentSongProvider);
  return current ? current->id : QString();
}

bool QueueSheetModel::currentPlays()
{
  const auto player = cells().read(playerStateProvider).valueOrNone();
  return player && player->sounds();
}

void QueueSheetModel::playAt(int row)
{
  if (row < 0 || row >= songs_.count())
    return;
  playAndSay(*this, cells().readHolder(playQueueProvider)->playFromQueue(songs_.songs().at(row)));
}

}  // namespace orvane
