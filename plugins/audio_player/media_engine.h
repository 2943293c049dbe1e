#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace orvane {

// What the player on its own thread last reported, handed to the user-interface thread whole.
struct MediaSnapshot {
  quint64 openToken = 0;  // the open whose source is set
  QMediaPlayer::MediaStatus status = QMediaPlayer::NoMedia;
  bool playing = false;
  qint64 positionMs = 0;
  qint64 durationMs = 0;
  quint64 seeksApplied = 0;  // positions from before the latest seek are stale
  quint64 errorCount = 0;  // grows with every error, so a repeated message still counts
  int errorCode = 0;
  QString errorMessage;
};

// Qt's media player and audio output, living on the player thread. Qt's FFmpeg backend opens a
// source synchronously, network round trips included, inside setSource: on the user-interface
// thread a slow server would freeze the window. Every slot is called queued from that thread;
// every change comes back as a snapshot.
class MediaEngine final : public QObject {
  Q_OBJECT
public:
  static inline const QString noOutputDevice = QStringLiteral("No sound output device is available on this computer.");

  MediaEngine() = default;

public Q_SLOTS:
  // Makes the player; runs first, on the player thread, so that it belongs there from the start.
  void initialise();
  void open(quint64 token, const QUrl& source);
  void play() { player_->play(); }
  void pause() { player_->pause(); }
  void stop() { player_->stop(); }
  void seek(qint64 positionMs);
  void setVolume(float volume) { output_->setVolume(volume); }
  void setSpeed(double speed) { player_->setPlaybackRate(speed); }

Q_SIGNALS:
  void changed(const orvane::MediaSnapshot& snapshot);

private:
  void publish();

  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> output_;
  MediaSnapshot snapshot_;
};

}  // namespace orvane

Q_DECLARE_METATYPE(orvane::MediaSnapshot)
