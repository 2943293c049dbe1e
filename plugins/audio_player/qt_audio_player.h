#pragma once

#include "media_engine.h"

#include "core/platform/audio_player.h"

#include <QThread>

#include <coroutine>
#include <memory>

namespace orvane {

// The audio player over Qt Multimedia. The media player itself runs on a thread of its own
// (MediaEngine); this side keeps its last snapshot, so every query answers at once, and forwards
// every command.
class QtAudioPlayer final : public AudioPlayer {
  Q_OBJECT
public:
  explicit QtAudioPlayer(QObject* parent = nullptr);
  ~QtAudioPlayer() override;

  QCoro::Task<std::optional<std::chrono::milliseconds>> open(QUrl source, std::chrono::milliseconds startAt,
                                                             NowPlayingItem item) override;
  void play() override;
  void pause() override;
  void stop() override;
  void seek(std::chrono::milliseconds position) override;
  void setVolume(double volume) override;
  void setSpeed(double speed) override;

  PlayerState state() const override;
  std::chrono::milliseconds position() const override { return std::chrono::milliseconds(snapshot_.positionMs); }
  std::optional<std::chrono::milliseconds> duration() const override;
  double volume() const override { return volume_; }
  double speed() const override { return speed_; }

  NowPlayingItem nowPlaying() const override { return nowPlaying_; }

private:
  // Chooses Qt's media backend before the first player is made, so it comes first. FFmpeg's knows
  // the length of every stream and seeks in all of them (GStreamer's does neither for streamed
  // Ogg), and on Windows it plays Ogg and Opus without optional system extensions.
  struct BackendChoice {
    BackendChoice();
  } backendChoice_;

  void apply(const MediaSnapshot& next);
  // Wakes the open that waits: its media loaded or failed, or a newer open began.
  void settle();
  template <class Command>
  void send(Command command);

  std::unique_ptr<QThread> thread_;
  MediaEngine* engine_ = nullptr;  // lives on thread_, deleted there when it ends
  MediaSnapshot snapshot_;
  quint64 seeksRequested_ = 0;
  double volume_ = 1.0;
  double speed_ = 1.0;
  NowPlayingItem nowPlaying_;
  quint64 openCount_ = 0;
  std::coroutine_handle<> waitingOpen_;
};

}  // namespace orvane
