#pragma once

#include "core/platform/audio_player.h"

#include <QStringList>

namespace orvane::testing {

// A player without sound: opens succeed at once with the given duration unless told to fail.
class FakeAudioPlayer final : public AudioPlayer {
public:
  QStringList calls;
  std::optional<std::chrono::milliseconds> durationToReport = std::chrono::milliseconds(180'000);
  QString failOpensWith;
  PlayerState currentState;
  std::chrono::milliseconds currentPosition{0};
  double currentVolume = 1.0;
  double currentSpeed = 1.0;
  NowPlayingItem nowPlaying;

  QCoro::Task<std::optional<std::chrono::milliseconds>> open(QUrl source, std::chrono::milliseconds startAt,
                                                             NowPlayingItem item) override
  {
    calls << QStringLiteral("open %1 at %2").arg(source.toString()).arg(startAt.count());
    if (!failOpensWith.isEmpty())
      throw std::runtime_error(failOpensWith.toStdString());
    nowPlaying = std::move(item);
    currentPosition = startAt;
    co_return durationToReport;
  }
  void play() override { setPlaying(true); }
  void pause() override { setPlaying(false); }
  void stop() override
  {
    calls << QStringLiteral("stop");
    currentState = {false, ProcessingState::Idle};
    Q_EMIT stateChanged();
  }
  void seek(std::chrono::milliseconds position) override
  {
    calls << QStringLiteral("seek %1").arg(position.count());
    currentPosition = position;
    Q_EMIT positionChanged();
  }
  void setVolume(double volume) override
  {
    currentVolume = volume;
    Q_EMIT volumeChanged();
  }
  void setSpeed(double speed) override
  {
    currentSpeed = speed;
    Q_EMIT speedChanged();
  }
  PlayerState state() const override { return currentState; }
  std::chrono::milliseconds position() const override { return currentPosition; }
  std::optional<std::chrono::milliseconds> duration() const override { return durationToReport; }
  double volume() const override { return currentVolume; }
  double speed() const override { return currentSpeed; }

private:
  void setPlaying(bool playing)
  {
    calls << (playing ? QStringLiteral("play") : QStringLiteral("pause"));
    currentState.playing = playing;
    Q_EMIT stateChanged();
  }
};

}  // namespace orvane::testing
