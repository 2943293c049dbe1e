/*
 * Backs the large song view. Song details come from song_, while playback fields read the current
 * song, player streams, queue, sleep timer and output device cells. onAttached maps each watched
 * cell to one of five change signals, so QML re-reads only the properties affected. Playback
 * values go through isCurrent, so a song that is not current reads as stopped at zero. A seek drag
 * is held in dragValue_ until the player's seek has finished.
 */
#include "player_view_model.h"

#include "shown_position.h"

#include "current_song.h"
#include "play_and_say.h"
#include "play_queue.h"
#include "playback_output.h"
#include "player_streams.h"
#include "saved_copies.h"
#include "sleep_timer.h"

#include "features/player/view/waveform_item.h"
#include "features/songs/viewmodel/favorite_toggle.h"
#include "features/songs/viewmodel/favorites.h"

#include "core/utils/formatting.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace orvane {

void PlayerViewModel::onAttached()
{
  // Favorites and saved copies change the heart and the cover, which ride on songChanged.
  cells().watch(favoritesProvider, [this] { Q_EMIT songChanged(); });
  cells().read(savedCopiesProvider)->listen(cells(), [this] { Q_EMIT songChanged(); });
  // The current song, the player state and the output device change both the transport state and
  // which position applies, so they emit both signals.
  const auto playerChanged = [this] {
    Q_EMIT this->playerChanged();
    Q_EMIT positionChanged();
  };
  cells().watch(currentSongProvider, playerChanged);
  cells().watch(playerStateProvider, playerChanged);
  cells().watch(playerPositionProvider, [this] { Q_EMIT positionChanged(); });
  cells().watch(playerDurationProvider, [this] { Q_EMIT positionChanged(); });
  cells().watch(playQueueProvider, [this] { Q_EMIT queueChanged(); });
  cells().watch(sleepTimerProvider, [this] { Q_EMIT sleepTimerChanged(); });
  cells().watch(outputDeviceProvider, playerChanged);
  cells().watch(outputDeviceNameProvider, playerChanged);
}

QUrl PlayerViewModel::thumbnailUrl() { return cells().read(savedCopiesProvider)->coverFor(cells(), song_); }

void PlayerViewModel::setSong(const QVariant& song)
{
  // A QVariant that holds no SongModel gives a default song with an empty id, which isCurrent
  // never matches.
  song_ = song.value<SongModel>();
  // All three signals fire, since every property depends on the song.
  Q_EMIT songChanged();
  Q_EMIT playerChanged();
  Q_EMIT positionChanged();
}

QString PlayerViewModel::colorHex() const { return QStringLiteral("#") + colorToHex(song_.color); }

QString PlayerViewModel::uploadedText() const { return formatDateTime(song_.createdAt); }

QList<double> PlayerViewModel::amplitudes() const
{
  return song_.waveform.value_or(flatWaveform());
}

bool PlayerViewModel::isFavorite() { return cells().readHolder(favoritesProvider)->isFavorite(song_); }

bool PlayerViewModel::isCurrent()
{
  const auto current = cells().read(currentSongProvider);
  // The empty-id check keeps a view with no song from matching a current song whose id is also
  // empty.
  return current && !song_.id.isEmpty() && current->id == song_.id;
}

bool PlayerViewModel::someSongCurrent() { return cells().read(currentSongProvider).has_value(); }

bool PlayerViewModel::playing()
{
  if (!isCurrent())
    return false;
  // Before the stream's first value there is no state, and that counts as not playing.
  const auto player = cells().read(playerStateProvider).valueOrNone();
  return player && player->sounds();
}

bool PlayerViewModel::busy()
{
  if (!isCurrent())
    return false;
  const auto player = cells().read(playerStateProvider).valueOrNone();
  return player && player->busy();
}

Milliseconds PlayerViewModel::_duration()
{
  if (!isCurrent())
    return Milliseconds(0);
  // There are two layers of none: no stream value yet, and a player that does not know the
  // duration; both read as 0.
  return cells().read(playerDurationProvider).valueOrNone().value_or(std::nullopt).value_or(Milliseconds(0));
}

double PlayerViewModel::durationMs() { return double(_duration().count()); }

double PlayerViewModel::seekValue()
{
  const double duration = durationMs();
  // A zero duration covers a song that is not current or not yet known, so the bar rests at the
  // start.
  if (duration <= 0)
    return 0;
  const double position =
      isCurrent() ? double(shownPosition(cells().read(playerPositionProvider).valueOrNone().value_or(Milliseconds(0))).count())
                  : 0.0;
  // While dragging, the thumb's value wins over the player position; either is kept between 0 and
  // the duration.
  return std::clamp(dragValue_.value_or(position), 0.0, duration);
}

double PlayerViewModel::progress()
{
  // The waveform shows where the player is, not where the thumb is dragged.
  const double duration = durationMs();
  if (duration <= 0)
    return 0;
  // No isCurrent check is needed here, because durationMs is already 0 for any other song and the
  // early return covers it. Example: 30000 ms shown of 120000 gives 0.25.
  const auto position = shownPosition(cells().read(playerPositionProvider).valueOrNone().value_or(Milliseconds(0)));
  return std::clamp(double(position.count()) / duration, 0.0, 1.0);
}

// Rounds the seek value to whole milliseconds before formatting it.
QString PlayerViewModel::seekText() { return formatDuration(Milliseconds(std::llround(seekValue()))); }

QString PlayerViewModel::durationText() { return formatDuration(_duration()); }

bool PlayerViewModel::shuffle() { return cells().read(playQueueProvider).shuffle; }

QString PlayerViewModel::repeat() { return queueRepeatName(cells().read(playQueueProvider).repeat); }

bool PlayerViewModel::sleepTimerOn() { return cells().read(sleepTimerProvider).isOn(); }

QString PlayerViewModel::deviceName() { return cells().read(outputDeviceNameProvider); }

void PlayerViewModel::drag(double milliseconds)
{
  // Only the displayed times move; no seek is sent until endDrag.
  dragValue_ = milliseconds;
  Q_EMIT positionChanged();
}

void PlayerViewModel::endDrag(double milliseconds)
{
  // Keeps the thumb where it was released until the seek completes, so it does not jump back to
  // the old position in the meantime.
  dragValue_ = milliseconds;
  Q_EMIT positionChanged();
  _seek(Milliseconds(std::llround(milliseconds)));
}

QCoro::Task<> PlayerViewModel::_seek(Milliseconds position)
{
  // QPointer becomes null if the view is destroyed during the await, so the drag value is cleared
  // only on a live object.
  QPointer<PlayerViewModel> shown(this);
  auto current = cells().readHolder(currentSongProvider);
  co_await current->seek(position);
  if (!shown)
    co_return;
  // From here on, seekValue follows the player again.
  dragValue_.reset();
  Q_EMIT positionChanged();
}

void PlayerViewModel::playOrPause()
{
  // The queue is told about this song before playback is started or toggled.
  cells().readHolder(playQueueProvider)->ensureContains(song_);
  playAndSay(*this, cells().readHolder(currentSongProvider)->playOrToggle(song_));
}

void PlayerViewModel::previous() { cells().readHolder(playQueueProvider)->previous(); }

void PlayerViewModel::next() { cells().readHolder(playQueueProvider)->next(); }

void PlayerViewModel::toggleShuffle() { cells().readHolder(playQueueProvider)->toggleShuffle(); }

void PlayerViewModel::cycleRepeat() { cells().readHolder(playQueueProvider)->cycleRepeat(); }

void PlayerViewModel::toggleFavorite() { toggleFavoriteOn(*this, cells().readHolder(favoritesProvider), song_); }

}  // namespace orvane
