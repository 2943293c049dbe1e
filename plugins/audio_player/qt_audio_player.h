#pragma once

#include "core/platform/audio_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include <coroutine>

namespace orvane {

// The audio player over Qt Multimedia.
class QtAudioPlayer final : public AudioPlayer {
  Q_OBJECT
public:
  explicit QtAudioPlayer(QObject* parent = nullptr);

  QCoro::Task<std::optional<std::chrono::milliseconds>> open(QUrl source, std::chrono::milliseconds startAt,
                                                             NowPlayingItem item) override;
  void play() override { player_.play(); }
  void pause() override { player_.pause(); }
  void stop() override { player_.stop(); }
  void seek(std::chrono::milliseconds position) override { player_.setPosition(position.count()); }
  void setVolume(double volume) override { output_.setVolume(static_cast<float>(volume)); }
  void setSpeed(double speed) override { player_.setPlaybackRate(speed); }

  PlayerState state() const override;
  std::chrono::milliseconds position() const override { return std::chrono::milliseconds(player_.position()); }
  std::optional<std::chrono::milliseconds> duration() const override;
  double volume() const override { return output_.volume(); }
  double speed() const override { return player_.playbackRate(); }

  NowPlayingItem nowPlaying() const override { return nowPlaying_; }

private:
  // Wakes the open that waits: its media loaded or failed, or a newer open began.
  void settle();

  QMediaPlayer player_;
  QAudioOutput output_;
  NowPlayingItem nowPlaying_;
  quint64 openCount_ = 0;
  QString lastError_;
  std::coroutine_handle<> waitingOpen_;
};

}  // namespace orvane
