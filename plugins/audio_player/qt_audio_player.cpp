#include "qt_audio_player.h"

#include <stdexcept>

namespace orvane {

QtAudioPlayer::BackendChoice::BackendChoice()
{
  // An explicit choice in the environment wins (QT_MEDIA_BACKEND=gstreamer, say).
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

QtAudioPlayer::QtAudioPlayer(QObject* parent) : AudioPlayer(parent), thread_(std::make_unique<QThread>())
{
  qRegisterMetaType<MediaSnapshot>();
  thread_->setObjectName(QStringLiteral("Audio player"));
  engine_ = new MediaEngine;
  engine_->moveToThread(thread_.get());
  connect(thread_.get(), &QThread::finished, engine_, &QObject::deleteLater);
  connect(engine_, &MediaEngine::changed, this, &QtAudioPlayer::apply, Qt::QueuedConnection);
  thread_->start();
  send([](MediaEngine& engine) { engine.initialise(); });
}

QtAudioPlayer::~QtAudioPlayer()
{
  thread_->quit();
  // An open still waiting for a server that does not answer holds the thread. The process is
  // ending then, and destroying a thread that still runs would abort it: it is left to the end.
  if (!thread_->wait(5000))
    (void)thread_.release();
}

template <class Command>
void QtAudioPlayer::send(Command command)
{
  // Queued, so commands reach the player in the order they were given.
  QMetaObject::invokeMethod(engine_, [engine = engine_, command] { command(*engine); }, Qt::QueuedConnection);
}

void QtAudioPlayer::play()
{
  send([](MediaEngine& engine) { engine.play(); });
}

void QtAudioPlayer::pause()
{
  send([](MediaEngine& engine) { engine.pause(); });
}

void QtAudioPlayer::stop()
{
  ++openCount_;
  settle();  // an open still waiting is over
  send([](MediaEngine& engine) { engine.stop(); });
}

void QtAudioPlayer::seek(std::chrono::milliseconds position)
{
  ++seeksRequested_;
  // Shown at once: the reports still on their way from before the seek are stale.
  snapshot_.positionMs = position.count();
  Q_EMIT positionChanged();
  send([ms = position.count()](MediaEngine& engine) { engine.seek(ms); });
}

void QtAudioPlayer::setVolume(double volume)
{
  if (volume == volume_)
    return;
  volume_ = volume;
  Q_EMIT volumeChanged();
  send([volume](MediaEngine& engine) { engine.setVolume(static_cast<float>(volume)); });
}

void QtAudioPlayer::setSpeed(double speed)
{
  if (speed == speed_)
    return;
  speed_ = speed;
  Q_EMIT speedChanged();
  send([speed](MediaEngine& engine) { engine.setSpeed(speed); });
}

void QtAudioPlayer::apply(const MediaSnapshot& reported)
{
  MediaSnapshot next = reported;
  if (next.seeksApplied < seeksRequested_)
    next.positionMs = snapshot_.positionMs;
  const MediaSnapshot previous = std::exchange(snapshot_, next);
  if (previous.status != next.status || previous.playing != next.playing)
    Q_EMIT stateChanged();
  if (previous.positionMs != next.positionMs)
    Q_EMIT positionChanged();
  if (previous.durationMs != next.durationMs)
    Q_EMIT durationChanged();
  if (previous.errorCount != next.errorCount)
    Q_EMIT errorOccurred(next.errorCode, next.errorMessage);
  settle();
}

QCoro::Task<std::optional<std::chrono::milliseconds>> QtAudioPlayer::open(QUrl source,
                                                                           std::chrono::milliseconds startAt,
                                                                           NowPlayingItem item)
{
  const quint64 mine = ++openCount_;
  settle();  // an older open still waiting learns that it was overtaken
  nowPlaying_ = std::move(item);
  Q_EMIT nowPlayingChanged();
  send([mine, source](MediaEngine& engine) { engine.open(mine, source); });
  for (;;) {
    if (mine != openCount_)
      throw LoadInterrupted();
    if (snapshot_.openToken == mine) {
      const auto status = snapshot_.status;
      if (!snapshot_.errorMessage.isEmpty() || status == QMediaPlayer::InvalidMedia) {
        const QString reason = snapshot_.errorMessage.isEmpty() ? QStringLiteral("The audio cannot be played")
                                                                : snapshot_.errorMessage;
        throw std::runtime_error(reason.toStdString());
      }
      // A stream may report "buffered" while it still prerolls, before it is loaded; a play
      // request then is dropped. Loaded, or buffered with a known length, is ready.
      if (status == QMediaPlayer::LoadedMedia || (status == QMediaPlayer::BufferedMedia && snapshot_.durationMs > 0))
        break;
    }
    struct UntilSettled {
      QtAudioPlayer& player;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<> handle) const noexcept { player.waitingOpen_ = handle; }
      void await_resume() const noexcept {}
    };
    co_await UntilSettled{*this};
  }
  if (startAt.count() > 0)
    seek(startAt);
  co_return duration();
}

void QtAudioPlayer::settle()
{
  if (auto waiting = std::exchange(waitingOpen_, {}))
    waiting.resume();
}

PlayerState QtAudioPlayer::state() const
{
  ProcessingState processing = ProcessingState::Idle;
  switch (snapshot_.status) {
  case QMediaPlayer::LoadingMedia: processing = ProcessingState::Loading; break;
  case QMediaPlayer::StalledMedia:
  case QMediaPlayer::BufferingMedia: processing = ProcessingState::Buffering; break;
  case QMediaPlayer::LoadedMedia:
  case QMediaPlayer::BufferedMedia: processing = ProcessingState::Ready; break;
  case QMediaPlayer::EndOfMedia: processing = ProcessingState::Completed; break;
  case QMediaPlayer::NoMedia:
  case QMediaPlayer::InvalidMedia: processing = ProcessingState::Idle; break;
  }
  return {snapshot_.playing, processing};
}

std::optional<std::chrono::milliseconds> QtAudioPlayer::duration() const
{
  if (snapshot_.durationMs <= 0)
    return std::nullopt;
  return std::chrono::milliseconds(snapshot_.durationMs);
}

}  // namespace orvane
