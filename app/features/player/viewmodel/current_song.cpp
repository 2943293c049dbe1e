#include "current_song.h"

#include "audio_player_provider.h"
#include "equaliser_setting.h"
#include "loudness_setting.h"
#include "play_queue.h"
#include "playback_error.h"
#include "playback_output.h"
#include "saved_copies.h"

#include "features/player/model/equaliser_curve.h"
#include "features/player/model/loudness_levelling.h"

#include "core/utils/diagnostics.h"
#include "features/auth/viewmodel/session_bound.h"
#include "features/songs/viewmodel/recently_played.h"

namespace orvane {

namespace {

NowPlayingItem nowPlayingOf(const SongModel& song, const QUrl& artwork)
{
  return {song.id, song.songName, song.artist, artwork.isValid() ? artwork : QUrl()};
}

}  // namespace

std::optional<SongModel> CurrentSong::build()
{
  AudioPlayer* player = ref().read(audioPlayerProvider).get();
  const auto connection = QObject::connect(player, &AudioPlayer::errorOccurred, player,
                                           [this, alive = std::weak_ptr<void>(keepAlive())](int code, const QString& message) {
                                             if (alive.lock())
                                               _onPlayerError(code, message);
                                           });
  // The system's media keys go through the same steps as the buttons on screen.
  const std::weak_ptr<void> alive = keepAlive();
  const auto whileAlive = [alive](auto step) {
    return [alive, step] {
      if (alive.lock())
        step();
    };
  };
  const QList<QMetaObject::Connection> keys{
      QObject::connect(player, &AudioPlayer::playRequested, player, whileAlive([this] {
                         if (!_player().state().playing)
                           togglePlay();
                       })),
      QObject::connect(player, &AudioPlayer::pauseRequested, player, whileAlive([this] { pause(); })),
      QObject::connect(player, &AudioPlayer::stopRequested, player, whileAlive([this] { pause(); })),
      QObject::connect(player, &AudioPlayer::playPauseRequested, player, whileAlive([this] { togglePlay(); })),
  };
  ref().onDispose([connection, keys] {
    QObject::disconnect(connection);
    for (const auto& key : keys)
      QObject::disconnect(key);
  });
  // While another device plays, the current song follows what it plays. Its states come every
  // second; only a different song or record is shown, so screens keep their selection.
  ref().listen(outputPlaybackProvider, [this, alive](const auto&, const std::optional<RemotePlaybackState>& mirror) {
    if (!alive.lock() || !mirror || !mirror->song || !_remoteTarget())
      return;
    mirroredPosition_ = Milliseconds(mirror->positionMs);
    const auto current = state();
    if (!current || !current->sameRecord(*mirror->song))
      _show(*mirror->song);
  });
  // Control may end without a hand-over (the device goes, the connection drops, playback is moved
  // here): the song shown is then the other device's, which this player does not hold.
  ref().listen(outputDeviceProvider, [this, alive](const std::optional<QString>&, const std::optional<QString>& output) {
    if (!alive.lock())
      return;
    if (!output && mirroredPosition_ && state()) {
      wantsToPlay_ = false;
      dropped_ = true;
      resumePosition_ = *mirroredPosition_;
    }
    mirroredPosition_.reset();
  });
  // The setting reaches the song playing now and the one waiting behind it.
  ref().listen(loudnessSettingProvider, [this, alive](bool, bool) {
    if (!alive.lock())
      return;
    if (const auto current = state())
      _player().setGain(_gainFor(*current));
    preloadNext(next_);
  });
  // The equaliser is this device's own: it reaches this player and nothing sent to another device.
  const auto equalise = [this](const EqualiserSettings& settings) {
    _player().setEqualisation(EqualiserCurve::equalisation(settings));
  };
  equalise(ref().read(equaliserSettingProvider));
  ref().listen(equaliserSettingProvider, [alive, equalise](const EqualiserSettings&, const EqualiserSettings& settings) {
    if (alive.lock())
      equalise(settings);
  });
  // A saved copy of the song waiting behind may have come or gone: the player must not be left
  // with a file that is no longer there.
  ref().read(savedCopiesProvider)->listen(ref(), [this, alive] {
    if (alive.lock())
      preloadNext(next_);
  });
  // The player lets go of a session's song with it; a load under way ends too, and finds its
  // holder replaced.
  startOverWithEachSession(ref(), [player = ref().read(audioPlayerProvider)] {
    player->setNext(std::nullopt);
    player->stop();
  });
  return std::nullopt;
}

AudioPlayer& CurrentSong::_player() { return *ref().read(audioPlayerProvider); }

double CurrentSong::_gainFor(const SongModel& song)
{
  return ref().read(loudnessSettingProvider) ? LoudnessLevelling::gainDb(song.loudnessLufs, song.samplePeak) : 0.0;
}

std::optional<QString> CurrentSong::_remoteTarget() { return ref().read(outputDeviceProvider); }

void CurrentSong::_sendRemote(const QString& action, const std::optional<QJsonObject>& data)
{
  ref().read(playbackOutputProvider)->send(ref(), action, data);
}

bool CurrentSong::isCurrent(const SongModel& song) const
{
  const auto current = state();
  return current && current->sameSong(song);
}

QCoro::Task<> CurrentSong::_load(SongModel song, Milliseconds position)
{
  auto alive = keepAlive();
  const int mine = ++loadToken_;
  loading_ = true;
  const auto savedCopies = ref().read(savedCopiesProvider);
  const std::optional<QUrl> savedFile = savedCopies->audioFor(ref(), song);
  const NowPlayingItem item = nowPlayingOf(song, savedCopies->coverFor(ref(), song));
  bool tooSlow = false;
  AudioPlayer& player = _player();
  std::unique_ptr<TimerHandle> limit = ref().read(state::clockProvider)->startTimer(openTimeLimit, [&player, &tooSlow] {
    tooSlow = true;
    player.stop();  // ends the waiting open
  });
  player.setGain(_gainFor(song));
  try {
    bool opened = false;
    if (savedFile) {
      // A saved copy that does not open (damaged, or not audio at all) gives way to the stream.
      try {
        co_await player.open(*savedFile, position, item);
        opened = true;
      } catch (const LoadInterrupted&) {
        throw;
      } catch (const std::exception& error) {
        logDiagnostic(QStringLiteral("Could not play the saved file: "), QString::fromUtf8(error.what()));
      }
    }
    if (!opened) {
      const QUrl stream(song.songUrl);
      co_await player.open(stream, position, item);
    }
    dropped_ = false;
  } catch (const LoadInterrupted&) {
    // A newer load took over and decides from here, unless the limit ended this one.
    if (tooSlow) {
      loading_ = false;
      throw std::runtime_error(tooSlowToLoad.toStdString());
    }
  } catch (...) {
    loading_ = false;
    throw;
  }
  if (loadToken_ == mine)
    loading_ = false;
}

void CurrentSong::_show(const SongModel& song)
{
  const auto previous = state();
  if (previous && !previous->sameSong(song))
    ref().readHolder(playQueueProvider)->remember(*previous);
  setState(song);
}

void CurrentSong::_startPlaying()
{
  wantsToPlay_ = true;
  _player().play();
  _retryPlayIfDropped();
}

QCoro::Task<> CurrentSong::_retryPlayIfDropped()
{
  auto alive = keepAlive();
  auto clock = ref().read(state::clockProvider);
  for (int attempt = 0; attempt < playRetries; ++attempt) {
    co_await clock->sleep(playRetryDelay);
    if (!mounted() || !wantsToPlay_)
      co_return;
    if (_player().state().playing)
      co_return;
    _player().play();
  }
}

QCoro::Task<> CurrentSong::select(SongModel song)
{
  auto alive = keepAlive();
  if (isCurrent(song) && !dropped_)
    co_return;
  const Milliseconds position = isCurrent(song) ? resumePosition_ : Milliseconds(0);
  _show(song);
  try {
    co_await _load(song, position);
  } catch (...) {
    setState(std::nullopt);
    throw;
  }
}

QCoro::Task<> CurrentSong::playOrToggle(SongModel song)
{
  auto alive = keepAlive();
  if (_remoteTarget()) {
    // Only a song that starts goes into the history, not one paused or resumed.
    if (isCurrent(song)) {
      _sendRemote(QStringLiteral("toggle"));
      co_return;
    }
    _show(song);
    ref().read(playbackOutputProvider)->play(ref(), song, ref().read(playQueueProvider).songs);
    ref().readHolder(recentlyPlayedProvider)->add(song);
    co_return;
  }
  if (isCurrent(song)) {
    co_await togglePlay();
    co_return;
  }
  wantsToPlay_ = true;
  co_await select(song);
  // A session that ended meanwhile took the song along: nothing of it starts now.
  if (!mounted())
    co_return;
  // Nor does a song that was handed over to another device while it opened.
  if (!_remoteTarget())
    _startPlaying();
  ref().readHolder(recentlyPlayedProvider)->add(song);
}

QCoro::Task<> CurrentSong::togglePlay()
{
  auto alive = keepAlive();
  if (_remoteTarget()) {
    _sendRemote(QStringLiteral("toggle"));
    co_return;
  }
  const auto current = state();
  if (!current)
    co_return;
  AudioPlayer& player = _player();
  if (current && (dropped_ || player.state().processing == ProcessingState::Idle)) {
    wantsToPlay_ = true;
    try {
      co_await _load(*current, resumePosition_);
    } catch (...) {
      if (mounted())
        ref().readHolder(playbackErrorProvider)->report(playbackStopped);
      co_return;
    }
    if (mounted() && !_remoteTarget())
      _startPlaying();
    co_return;
  }
  if (player.state().processing == ProcessingState::Completed)
    player.seek(Milliseconds(0));
  if (player.state().playing) {
    wantsToPlay_ = false;
    player.pause();
  } else {
    _startPlaying();
  }
}

QCoro::Task<> CurrentSong::pause()
{
  wantsToPlay_ = false;
  if (_remoteTarget())
    _sendRemote(QStringLiteral("pause"));
  else
    _player().pause();
  co_return;
}

QCoro::Task<> CurrentSong::seek(Milliseconds position)
{
  if (_remoteTarget())
    _sendRemote(QStringLiteral("seek"), QJsonObject{{QStringLiteral("position_ms"), qint64(position.count())}});
  else
    _player().seek(position);
  co_return;
}

QCoro::Task<> CurrentSong::setVolume(double volume)
{
  if (_remoteTarget())
    _sendRemote(QStringLiteral("volume"), QJsonObject{{QStringLiteral("value"), volume}});
  else
    _player().setVolume(volume);
  co_return;
}

bool CurrentSong::playsOrWillPlay() { return _player().state().playing || (wantsToPlay_ && loading_); }

double CurrentSong::volume()
{
  if (!_remoteTarget())
    return _player().volume();
  const auto mirror = ref().read(outputPlaybackProvider);
  return mirror ? mirror->volume : 1.0;
}

QCoro::Task<> CurrentSong::stopIfCurrent(QString songId)
{
  const auto current = state();
  if (!current || current->id != songId)
    co_return;
  wantsToPlay_ = false;
  if (_remoteTarget()) {
    _sendRemote(QStringLiteral("pause"));
  } else {
    dropped_ = false;
    _player().stop();
  }
  setState(std::nullopt);
}

void CurrentSong::preloadNext(const std::optional<SongModel>& song)
{
  std::optional<NextAudio> next;
  if (song) {
    const auto savedCopies = ref().read(savedCopiesProvider);
    next = NextAudio{savedCopies->audioFor(ref(), *song).value_or(QUrl(song->songUrl)),
                     nowPlayingOf(*song, savedCopies->coverFor(ref(), *song)), _gainFor(*song)};
  }
  next_ = song;
  _player().setNext(std::move(next));
}

void CurrentSong::continueWith(SongModel song)
{
  // A load under way replaces whatever the player went on to.
  if (loading_)
    return;
  dropped_ = false;
  _show(song);
  ref().readHolder(recentlyPlayedProvider)->add(song);
}

void CurrentSong::replaceSong(const SongModel& song)
{
  if (isCurrent(song))
    setState(song);
}

QCoro::Task<> CurrentSong::takeOver(std::optional<SongModel> song, Milliseconds position, bool playing)
{
  auto alive = keepAlive();
  if (!song)
    co_return;
  _show(*song);
  resumePosition_ = position;
  dropped_ = true;
  if (playing) {
    co_await togglePlay();
    co_return;
  }
  // Loaded paused where the other device stopped, so the screens show that place and not the
  // position of whatever this player held before; when it cannot load, the next play tries again.
  wantsToPlay_ = false;
  try {
    co_await _load(*song, position);
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not load the song taken over: "), QString::fromUtf8(error.what()));
  }
}

QCoro::Task<> CurrentSong::_onPlayerError(int code, QString message)
{
  auto alive = keepAlive();
  if (loading_ || !state())
    co_return;
  logDiagnostic(QStringLiteral("Playback error: "), QString::number(code) + u' ' + message);
  wantsToPlay_ = false;
  dropped_ = true;
  resumePosition_ = _player().position();
  _player().pause();
  ref().readHolder(playbackErrorProvider)->report(playbackStopped);
}

}  // namespace orvane
