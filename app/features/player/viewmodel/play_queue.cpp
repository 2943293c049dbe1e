/*
 * The play queue: the songs, shuffle and repeat, held as PlayQueueState. Its own history_ lets
 * previous() retrace the songs played. build() connects to the audio player's state, media-key and
 * advance signals, and listens to the current song, sleep timer, output device and remote playback
 * state. Every queue change goes through commit(), which stores the state and calls _planNext().
 * That picks the song that should follow and preloads it into the player. When a remote device is
 * the output, next, previous, shuffle and repeat are sent to it instead.
 */
#include "play_queue.h"

#include "audio_player_provider.h"
#include "current_song.h"
#include "sleep_timer.h"
#include "playback_error.h"
#include "playback_output.h"

#include "features/auth/viewmodel/session_bound.h"

namespace orvane {

namespace {

qsizetype indexOfSong(const QList<SongModel>& songs, const QString& id)
{
  // The search is linear and returns the first song with a matching id, or -1.
  for (qsizetype i = 0; i < songs.size(); ++i) {
    if (songs[i].id == id)
      return i;
  }
  return -1;
}

}  // namespace

QString queueRepeatName(QueueRepeat repeat)
{
  switch (repeat) {
  case QueueRepeat::off: return QStringLiteral("off");
  case QueueRepeat::all: return QStringLiteral("all");
  case QueueRepeat::one: return QStringLiteral("one");
  }
  // This is only reached for a value outside the three cases.
  return QStringLiteral("off");
}

PlayStatus playStatusOf(const std::optional<SongModel>& current, const QString& songId, PlayerState player)
{
  // A song counts as stopped unless it is the current one and the player is set to play. It is
  // "waiting" while it is set to play, busy, and not yet sounding.
  if (!current || current->id != songId || !player.playing)
    return PlayStatus::stopped;
  if (player.sounds())
    return PlayStatus::playing;
  return player.busy() ? PlayStatus::waiting : PlayStatus::stopped;
}

PlayQueueState PlayQueue::build()
{
  AudioPlayer* player = ref().read(audioPlayerProvider).get();
  // The player outlives this holder, so each slot first checks that the holder is still alive.
  const std::weak_ptr<void> alive = keepAlive();
  const auto stateConnection = QObject::connect(player, &AudioPlayer::stateChanged, player, [this, alive, player] {
    if (alive.lock())
      _onPlayerState(player->state());
  });
  // The system's media controls (media keys) step through the queue too.
  const auto nextConnection = QObject::connect(player, &AudioPlayer::nextRequested, player, [this, alive] {
    if (alive.lock())
      next();
  });
  const auto previousConnection = QObject::connect(player, &AudioPlayer::previousRequested, player, [this, alive] {
    if (alive.lock())
      previous();
  });
  const auto advancedConnection = QObject::connect(player, &AudioPlayer::advanced, player, [this, alive] {
    if (alive.lock())
      _onAdvanced();
  });
  // All four connections are removed when the holder is disposed.
  ref().onDispose([stateConnection, nextConnection, previousConnection, advancedConnection] {
    QObject::disconnect(stateConnection);
    QObject::disconnect(nextConnection);
    QObject::disconnect(previousConnection);
    QObject::disconnect(advancedConnection);
  });
  // What follows the current song depends on it, on the queue (below, in commit), on the sleep
  // timer and on where the music plays.
  const auto replan = [this, alive](const auto&, const auto&) {
    if (alive.lock())
      _planNext();
  };
  ref().listen(currentSongProvider, [this, alive](const auto&, const auto&) {
    if (!alive.lock())
      return;
    // Hints of songs planned after the previous current song are dropped here, and the plan starts
    // over from the new song.
    hinted_.clear();
    _planNext();
  });
  ref().listen(sleepTimerProvider, replan);
  ref().listen(outputDeviceProvider, replan);
  // While another device is controlled, shuffle and repeat show that device's settings. Its
  // states come every second; only a change is told, so the queue sheet keeps its rows.
  ref().listen(outputPlaybackProvider, [this, alive](const auto&, const std::optional<RemotePlaybackState>& mirror) {
    if (!alive.lock() || !mirror || !_remoteTarget())
      return;
    QueueRepeat repeat = QueueRepeat::off;
    // A repeat name that matches neither "all" nor "one" reads as off.
    for (const QueueRepeat mode : {QueueRepeat::all, QueueRepeat::one}) {
      if (mirror->repeat == queueRepeatName(mode))
        repeat = mode;
    }
    PlayQueueState next = state();
    // Only an actual difference is committed, so the same state arriving every second does not
    // replan.
    if (next.shuffle == mirror->shuffle && next.repeat == repeat)
      return;
    next.shuffle = mirror->shuffle;
    next.repeat = repeat;
    commit(std::move(next));
  });
  startOverWithEachSession(ref());
  // The queue starts empty.
  return {};
}

AudioPlayer& PlayQueue::_player() { return *ref().read(audioPlayerProvider); }

std::optional<QString> PlayQueue::_remoteTarget() { return ref().read(outputDeviceProvider); }

void PlayQueue::_sendRemote(const QString& action, const std::optional<QJsonObject>& data)
{
  ref().read(playbackOutputProvider)->send(ref(), action, data);
}

std::optional<SongModel> PlayQueue::currentSong() { return ref().read(currentSongProvider); }

void PlayQueue::setQueue(const QList<SongModel>& songs)
{
  if (songs.isEmpty())
    return;
  PlayQueueState next = state();
  next.songs = songs;
  commit(std::move(next));
}

void PlayQueue::ensureContains(const SongModel& song)
{
  if (indexOfSong(state().songs, song.id) >= 0)
    return;
  // A song that is not in the queue starts a new queue of just that song, and the earlier history
  // no longer applies.
  history_.clear();
  PlayQueueState next = state();
  next.songs = {song};
  commit(std::move(next));
}

std::optional<SongModel> PlayQueue::_after(const SongModel& song)
{
  const PlayQueueState queue = state();
  if (queue.songs.isEmpty())
    return std::nullopt;
  if (!queue.shuffle) {
    const qsizetype at = indexOfSong(queue.songs, song.id);
    // A song that is not in the queue is followed by the first song. With [A, B, C], B is followed
    // by C. C is followed by A only with repeat all, and by nothing otherwise.
    if (at < 0)
      return queue.songs.first();
    if (at + 1 < queue.songs.size())
      return queue.songs[at + 1];
    return queue.repeat == QueueRepeat::all ? std::optional(queue.songs.first()) : std::nullopt;
  }
  QList<SongModel> candidates;
  for (const SongModel& candidate : queue.songs) {
    if (candidate.id != song.id)
      candidates.append(candidate);
  }
  if (!candidates.isEmpty())
    return candidates[static_cast<qsizetype>(random_.bounded(static_cast<quint32>(candidates.size())))];
  return queue.repeat != QueueRepeat::off ? std::optional(song) : std::nullopt;
}

QCoro::Task<> PlayQueue::next()
{
  auto alive = keepAlive();
  if (_remoteTarget()) {
    _sendRemote(QStringLiteral("next"));
    co_return;
  }
  const auto current = currentSong();
  if (!current)
    co_return;
  const auto target = _after(*current);
  if (!target)
    co_return;
  co_await _play(*target, current);
}

QCoro::Task<> PlayQueue::previous()
{
  auto alive = keepAlive();
  if (_remoteTarget()) {
    _sendRemote(QStringLiteral("previous"));
    co_return;
  }
  const auto current = currentSong();
  if (!current)
    co_return;
  AudioPlayer& player = _player();
  // Past restartThreshold into the song, "previous" restarts the song instead of going back.
  if (player.position() > restartThreshold) {
    player.seek(Milliseconds(0));
    co_return;
  }
  std::optional<SongModel> target;
  const PlayQueueState queue = state();
  // The recorded history comes first. Without history, shuffle has no order to go back through, so
  // the song restarts.
  if (!history_.isEmpty()) {
    target = history_.takeLast();
  } else if (!queue.shuffle) {
    const qsizetype at = indexOfSong(queue.songs, current->id);
    if (at >= 1)
      target = queue.songs[at - 1];
    else if (at == 0 && queue.repeat == QueueRepeat::all)
      target = queue.songs.last();
  }
  if (!target) {
    player.seek(Milliseconds(0));
    co_return;
  }
  // While this is true, remember() ignores songs, so going back does not push the song being left
  // onto the history again.
  goingBack_ = true;
  co_await _play(*target, current);
  goingBack_ = false;
}

QCoro::Task<> PlayQueue::_play(SongModel target, std::optional<SongModel> current)
{
  auto alive = keepAlive();
  auto song = ref().readHolder(currentSongProvider);
  try {
    // Playing the song that is already current restarts it, and resumes it if it was paused.
    if (current && current->sameSong(target)) {
      _player().seek(Milliseconds(0));
      if (!_player().state().playing)
        co_await song->togglePlay();
    } else {
      co_await song->playOrToggle(target);
    }
  } catch (...) {
    // Any failure, of any exception type, is reported as one could-not-play error and not
    // rethrown.
    ref().readHolder(playbackErrorProvider)->report(couldNotPlayNext);
  }
}

QCoro::Task<> PlayQueue::playFromQueue(SongModel song)
{
  auto alive = keepAlive();
  auto currentSongHolder = ref().readHolder(currentSongProvider);
  const auto current = currentSong();
  // With no current song, or a remote output, the current-song holder decides what to do.
  if (!current || _remoteTarget()) {
    co_await currentSongHolder->playOrToggle(song);
  } else if (current->sameSong(song)) {
    co_await currentSongHolder->togglePlay();
  } else {
    co_await _play(song, current);
  }
}

void PlayQueue::toggleShuffle()
{
  const bool shuffle = !state().shuffle;
  // The remote is told first, then the local state follows, so the sheet shows the new mode at
  // once.
  _sendRemote(QStringLiteral("shuffle"), QJsonObject{{QStringLiteral("value"), shuffle}});
  setShuffle(shuffle);
}

PlayQueueState PlayQueue::setShuffle(bool shuffle)
{
  PlayQueueState next = state();
  next.shuffle = shuffle;
  commit(next);
  return next;
}

void PlayQueue::cycleRepeat()
{
  static constexpr QueueRepeat order[] = {QueueRepeat::all, QueueRepeat::one, QueueRepeat::off};
  // The current mode's underlying value indexes order, and the entry there is the next mode.
  const QueueRepeat repeat = order[static_cast<int>(state().repeat)];
  _sendRemote(QStringLiteral("repeat"), QJsonObject{{QStringLiteral("value"), queueRepeatName(repeat)}});
  setRepeat(repeat);
}

PlayQueueState PlayQueue::setRepeat(QueueRepeat repeat)
{
  PlayQueueState next = state();
  next.repeat = repeat;
  commit(next);
  return next;
}

void PlayQueue::replaceSong(const SongModel& song)
{
  // History entries are updated even when the song is no longer in the queue.
  for (SongModel& entry : history_) {
    if (entry.sameSong(song))
      entry = song;
  }
  PlayQueueState next = state();
  // A song that is not in the queue leaves the queue state untouched, so nothing is committed or
  // replanned.
  if (indexOfSong(next.songs, song.id) < 0)
    return;
  for (SongModel& entry : next.songs) {
    if (entry.sameSong(song))
      entry = song;
  }
  commit(std::move(next));
}

void PlayQueue::removeSong(const QString& songId)
{
  history_.removeIf([&](const SongModel& entry) { return entry.id == songId; });
  PlayQueueState next = state();
  if (indexOfSong(next.songs, songId) < 0)
    return;
  next.songs.removeIf([&](const SongModel& entry) { return entry.id == songId; });
  commit(std::move(next));
}

void PlayQueue::remember(const SongModel& song)
{
  if (goingBack_)
    return;
  // The history keeps at most historyLimit songs and drops the oldest first.
  if (history_.size() >= historyLimit)
    history_.removeFirst();
  history_.append(song);
}

void PlayQueue::commit(PlayQueueState next)
{
  setState(std::move(next));
  // Any queue change can change what follows, so every commit replans.
  _planNext();
}

std::optional<SongModel> PlayQueue::_following(const SongModel& current)
{
  // Repeat one always follows a song with itself.
  if (state().repeat == QueueRepeat::one)
    return current;
  // A shuffle draw already made after this same song is kept while it is still in the queue, so a
  // replan does not swap out the song that was preloaded.
  const bool drawKept = planned_ && plannedAfter_ == current.id && state().shuffle &&
                        !planned_->sameSong(current) && indexOfSong(state().songs, planned_->id) >= 0;
  return drawKept ? planned_ : _after(current);
}

void PlayQueue::_planNext()
{
  const auto current = currentSong();
  std::optional<SongModel> target;
  // Only this device's player goes on by itself, and not past a sleep timer set to this song's end.
  if (current && !_remoteTarget() && !ref().read(sleepTimerProvider).afterSong)
    target = _following(*current);
  planned_ = target;
  plannedAfter_ = current ? current->id : QString();
  // Every planned target is remembered by id, so _onAdvanced() can recognise it even after a newer
  // plan.
  if (target)
    hinted_.insert(target->id, *target);
  ref().readHolder(currentSongProvider)->preloadNext(target);
}

void PlayQueue::_onAdvanced()
{
  // The song the player went into wins, also over a newer plan (a queue changed at the moment of
  // the join): what follows is planned again from it.
  const auto crossed = hinted_.constFind(_player().nowPlaying().id);
  const auto current = currentSong();
  // An advance into a song that was never planned since the current song changed is ignored.
  if (crossed == hinted_.constEnd() || !current)
    return;
  const SongModel song = *crossed;
  // The song end that the player went past counts as one, for the sleep timer too.
  if (ref().readHolder(sleepTimerProvider)->consumeEndOfSong()) {
    _player().pause();
    return;
  }
  if (!song.sameSong(*current))
    ref().readHolder(currentSongProvider)->continueWith(song);
  else
    _planNext();
}

void PlayQueue::_onPlayerState(PlayerState player)
{
  // Leaving the completed state re-arms the handler for the next completion.
  if (player.processing != ProcessingState::Completed) {
    completionHandled_ = false;
    return;
  }
  // One completion is handled once, however many state changes repeat it.
  if (completionHandled_)
    return;
  completionHandled_ = true;
  // A sleep timer set to the end of this song is spent here, and playback stops with the song.
  if (ref().readHolder(sleepTimerProvider)->consumeEndOfSong())
    return;
  if (state().repeat == QueueRepeat::one) {
    _player().seek(Milliseconds(0));
    _player().play();
    return;
  }
  // The task is started and not awaited.
  next();
}

}  // namespace orvane
