/*
 * Routes the player's keyboard shortcuts to the current song and the queue; every action except
 * the volume step does nothing while no song is current.
 */
#include "player_keys_view_model.h"

#include "audio_player_provider.h"
#include "current_song.h"
#include "play_queue.h"
#include "player_streams.h"

#include <QQuickItem>

#include <algorithm>
#include <cmath>

namespace orvane {

bool PlayerKeysViewModel::keysAreFree(QQuickItem* focusItem)
{
  // Walks from the focused item up through its parents, so a text field or overlay anywhere above
  // the focus keeps the keys; a null focus item means the keys are free.
  for (QQuickItem* item = focusItem; item; item = item->parentItem()) {
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit") || item->inherits("QQuickOverlay"))
      return false;
  }
  return true;
}

void PlayerKeysViewModel::togglePlay()
{
  if (cells().read(currentSongProvider))
    cells().readHolder(currentSongProvider)->togglePlay();
}

void PlayerKeysViewModel::next()
{
  if (cells().read(currentSongProvider))
    cells().readHolder(playQueueProvider)->next();
}

void PlayerKeysViewModel::previous()
{
  if (cells().read(currentSongProvider))
    cells().readHolder(playQueueProvider)->previous();
}

void PlayerKeysViewModel::seekStepBy(int direction)
{
  if (!cells().read(currentSongProvider))
    return;
  const auto duration = cells().read(playerDurationProvider).valueOrNone().value_or(std::nullopt);
  // With no duration there is no range to clamp into, so the seek is skipped; this also covers the
  // stream having no value yet.
  if (!duration)
    return;
  const Milliseconds position = cells().read(playerPositionProvider).valueOrNone().value_or(Milliseconds(0));
  // Example: at 3000 ms, one step back gives -2000, which is clamped to 0; near the end, a forward
  // step stops at the duration.
  const Milliseconds target = std::clamp(position + seekStep * direction, Milliseconds(0), *duration);
  cells().readHolder(currentSongProvider)->seek(target);
}

void PlayerKeysViewModel::volumeStepBy(int direction)
{
  // Whole steps, so ten presses from silence reach exactly full volume.
  auto currentSong = cells().readHolder(currentSongProvider);
  // Example: 0.7 + 0.1 can come out as 0.7999… in floating point; rounding to tenths gives 0.8,
  // and the clamp keeps 1.0 + 0.1 at 1.0.
  const double stepped = std::round((currentSong->volume() + volumeStep * direction) * 10) / 10;
  currentSong->setVolume(std::clamp(stepped, 0.0, 1.0));
}

}  // namespace orvane
