#pragma once

#include "core/platform/audio_player.h"

#include <QStringList>

#include <coroutine>
#include <stdexcept>

namespace orvane::testing {

// A player without sound, steered by the test: opens can be held until finished (a newer open
// interrupts a held one), play requests can be dropped, errors and song ends can be raised.
class FakeAudioPlayer final : public AudioPlayer {
public:
  QStringList calls;
  std::optional<std::chrono::milliseconds> durationToReport = std::chrono::milliseconds(180'000);
  QString failOpensWith;  // opens of addresses containing failOpensFor fail with this text
  QString failOpensFor;
  bool holdOpens = false;
  int playsToDrop = 0;
  PlayerState currentState;
  std::chrono::milliseconds currentPosition{0};
  double currentVolume = 1.0;
  double currentSpeed = 1.0;
  double gainDb = 0.0;
  std::optional<Equalisation> equalisation;
  NowPlayingItem item;
  std::optional<NextAudio> hint;
  QList<AudioOutput> offeredOutputs;
  QString output;  // the last one set

  // The sound system's outputs change (a device is plugged in or removed).
  void offerOutputs(QList<AudioOutput> offered)
  {
    offeredOutputs = std::move(offered);
    Q_EMIT outputsChanged();
  }

  QCoro::Task<std::optional<std::chrono::milliseconds>> open(QUrl source, std::chrono::milliseconds startAt,
                                                             NowPlayingItem opened) override
  {
    calls << QStringLiteral("open %1 at %2").arg(source.toString()).arg(startAt.count());
    const quint64 mine = ++opens_;
    finishHeldOpen();  // a held older open learns that it was overtaken
    if (holdOpens) {
      Hold hold{*this};
      co_await hold;
    }
    if (mine != opens_)
      throw LoadInterrupted();
    if (!failOpensWith.isEmpty() && source.toString().contains(failOpensFor))
      throw std::runtime_error(failOpensWith.toStdString());
    item = std::move(opened);
    Q_EMIT nowPlayingChanged();
    currentPosition = startAt;
    currentState = {currentState.playing, ProcessingState::Ready};
    Q_EMIT stateChanged();
    co_return durationToReport;
  }
  // Lets the held open go on.
  void finishHeldOpen()
  {
    if (auto waiting = std::exchange(held_, {}))
      waiting.resume();
  }
  bool openHeld() const { return static_cast<bool>(held_); }

  void play() override
  {
    calls << QStringLiteral("play");
    if (playsToDrop > 0) {
      --playsToDrop;
      return;
    }
    setPlaying(true);
  }
  void pause() override
  {
    calls << QStringLiteral("pause");
    setPlaying(false);
  }
  void stop() override
  {
    calls << QStringLiteral("stop");
    ++opens_;
    finishHeldOpen();
    item = {};
    currentPosition = std::chrono::milliseconds(0);
    currentState = {false, ProcessingState::Idle};
    Q_EMIT nowPlayingChanged();
    Q_EMIT stateChanged();
  }
  void seek(std::chrono::milliseconds position) override
  {
    calls << QStringLiteral("seek %1").arg(position.count());
    currentPosition = position;
    if (currentState.processing == ProcessingState::Completed)
      currentState.processing = ProcessingState::Ready;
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
  void setNext(std::optional<NextAudio> next) override { hint = std::move(next); }
  void setGain(double decibels) override { gainDb = decibels; }
  void setOutput(const QString& name) override { output = name; }
  void setEqualisation(std::optional<Equalisation> set) override { equalisation = std::move(set); }
  PlayerState state() const override { return currentState; }
  std::chrono::milliseconds position() const override { return currentPosition; }
  std::optional<std::chrono::milliseconds> duration() const override { return durationToReport; }
  double volume() const override { return currentVolume; }
  double speed() const override { return currentSpeed; }
  NowPlayingItem nowPlaying() const override { return item; }
  QList<AudioOutput> outputs() const override { return offeredOutputs; }

  // The stream broke at position.
  void breakStream(std::chrono::milliseconds position, int code = 3, const QString& message = QStringLiteral("Connection lost"))
  {
    currentPosition = position;
    Q_EMIT errorOccurred(code, message);
  }
  // The song played to its end (the report may come more than once).
  void reachEnd()
  {
    currentState = {currentState.playing, ProcessingState::Completed};
    Q_EMIT stateChanged();
  }

  // The song ended and the hinted audio plays on without a gap.
  void crossIntoNext()
  {
    item = hint.value().item;
    gainDb = hint->gainDb;
    hint.reset();
    currentPosition = std::chrono::milliseconds(0);
    Q_EMIT nowPlayingChanged();
    Q_EMIT advanced();
  }

private:
  struct Hold {
    FakeAudioPlayer& player;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { player.held_ = handle; }
    void await_resume() const noexcept {}
  };

  void setPlaying(bool playing)
  {
    currentState.playing = playing;
    Q_EMIT stateChanged();
  }

  quint64 opens_ = 0;
  std::coroutine_handle<> held_;
};

}  // namespace orvane::testing
