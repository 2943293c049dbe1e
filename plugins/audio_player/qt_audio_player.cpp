#include "qt_audio_player.h"

#include <stdexcept>

namespace orvane {

QtAudioPlayer::QtAudioPlayer(QObject* parent) : AudioPlayer(parent)
{
  player_.setAudioOutput(&output_);
  connect(&player_, &QMediaPlayer::playbackStateChanged, this, &AudioPlayer::stateChanged);
  connect(&player_, &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
  connect(&player_, &QMediaPlayer::durationChanged, this, [this] {
    Q_EMIT durationChanged();
    settle();  // a buffered stream is ready once its length is known
  });
  connect(&player_, &QMediaPlayer::playbackRateChanged, this, &AudioPlayer::speedChanged);
  connect(&output_, &QAudioOutput::volumeChanged, this, &AudioPlayer::volumeChanged);
  connect(&player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    Q_EMIT stateChanged();
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
        status == QMediaPlayer::InvalidMedia)
      settle();
  });
  connect(&player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error code, const QString& message) {
    lastError_ = message;
    Q_EMIT errorOccurred(static_cast<int>(code), message);
    settle();
  });
}

QCoro::Task<std::optional<std::chrono::milliseconds>> QtAudioPlayer::open(QUrl source,
                                                                           std::chrono::milliseconds startAt,
                                                                           NowPlayingItem item)
{
  const quint64 mine = ++openCount_;
  settle();  // an older open still waiting learns that it was overtaken
  nowPlaying_ = std::move(item);
  Q_EMIT nowPlayingChanged();
  lastError_.clear();
  player_.setSource(source);
  for (;;) {
    if (mine != openCount_)
      throw LoadInterrupted();
    const auto status = player_.mediaStatus();
    if (!lastError_.isEmpty() || status == QMediaPlayer::InvalidMedia)
      throw std::runtime_error((lastError_.isEmpty() ? QStringLiteral("The audio cannot be played") : lastError_).toStdString());
    // A stream reports "buffered" while it still prerolls, before it is loaded; a play request then
    // is dropped. Loaded, or buffered with a known length, is ready.
    if (status == QMediaPlayer::LoadedMedia || (status == QMediaPlayer::BufferedMedia && player_.duration() > 0))
      break;
    struct UntilSettled {
      QtAudioPlayer& player;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<> handle) const noexcept { player.waitingOpen_ = handle; }
      void await_resume() const noexcept {}
    };
    co_await UntilSettled{*this};
  }
  if (startAt.count() > 0)
    player_.setPosition(startAt.count());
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
  switch (player_.mediaStatus()) {
  case QMediaPlayer::LoadingMedia: processing = ProcessingState::Loading; break;
  case QMediaPlayer::StalledMedia:
  case QMediaPlayer::BufferingMedia: processing = ProcessingState::Buffering; break;
  case QMediaPlayer::LoadedMedia:
  case QMediaPlayer::BufferedMedia: processing = ProcessingState::Ready; break;
  case QMediaPlayer::EndOfMedia: processing = ProcessingState::Completed; break;
  case QMediaPlayer::NoMedia:
  case QMediaPlayer::InvalidMedia: processing = ProcessingState::Idle; break;
  }
  return {player_.playbackState() == QMediaPlayer::PlayingState, processing};
}

std::optional<std::chrono::milliseconds> QtAudioPlayer::duration() const
{
  if (player_.duration() <= 0)
    return std::nullopt;
  return std::chrono::milliseconds(player_.duration());
}

}  // namespace orvane
