#include "media_engine.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace orvane {

void MediaEngine::initialise()
{
  player_ = std::make_unique<QMediaPlayer>();
  output_ = std::make_unique<QAudioOutput>();
  player_->setAudioOutput(output_.get());
  connect(player_.get(), &QMediaPlayer::playbackStateChanged, this, &MediaEngine::publish);
  connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, &MediaEngine::publish);
  connect(player_.get(), &QMediaPlayer::positionChanged, this, &MediaEngine::publish);
  connect(player_.get(), &QMediaPlayer::durationChanged, this, &MediaEngine::publish);
  connect(player_.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error code, const QString& message) {
    ++snapshot_.errorCount;
    snapshot_.errorCode = static_cast<int>(code);
    snapshot_.errorMessage = message;
    publish();
  });
}

void MediaEngine::open(quint64 token, const QUrl& source)
{
  // Qt 6.4's FFmpeg backend crashes in its render thread when it plays without an output device;
  // without one, every open fails with a reason instead.
  if (QMediaDevices::defaultAudioOutput().isNull()) {
    player_->setSource(QUrl());
    snapshot_.openToken = token;
    ++snapshot_.errorCount;
    snapshot_.errorCode = static_cast<int>(QMediaPlayer::ResourceError);
    snapshot_.errorMessage = noOutputDevice;
    publish();
    return;
  }
  // Signals of the old source that arrive while the new one opens must not count for it, nor its
  // error.
  snapshot_.openToken = 0;
  snapshot_.errorCode = 0;
  snapshot_.errorMessage.clear();
  player_->setSource(source);
  snapshot_.openToken = token;
  publish();
}

void MediaEngine::seek(qint64 positionMs)
{
  player_->setPosition(positionMs);
  ++snapshot_.seeksApplied;
  publish();
}

void MediaEngine::publish()
{
  snapshot_.status = player_->mediaStatus();
  snapshot_.playing = player_->playbackState() == QMediaPlayer::PlayingState;
  snapshot_.positionMs = player_->position();
  snapshot_.durationMs = player_->duration();
  Q_EMIT changed(snapshot_);
}

}  // namespace orvane
