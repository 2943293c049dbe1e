#pragma once

#include "mpv_session.h"
#include "sound_chain.h"

#include "core/platform/audio_player.h"

#include <QHash>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

// The audio player over libmpv. libmpv opens, decodes and plays on threads of its own; every
// command is sent without waiting, and its events come back to this object's thread, where this
// side keeps the state that every query answers from at once.
// libmpv itself (the audio engine) is loaded on a thread of its own when startEngine is called, or
// at the first open, which waits for it; until then the player holds nothing and remembers its
// volume, speed and output.
class MpvAudioPlayer final : public AudioPlayer {
  Q_OBJECT
public:
  static inline const QString noOutputDevice = QStringLiteral("No sound output device is available on this computer.");

  explicit MpvAudioPlayer(QObject* parent = nullptr);
  ~MpvAudioPlayer() override;

  QCoro::Task<std::optional<std::chrono::milliseconds>> open(QUrl source, std::chrono::milliseconds startAt,
                                                             NowPlayingItem item) override;
  void play() override;
  void pause() override;
  void stop() override;
  void seek(std::chrono::milliseconds position) override;
  void setVolume(double volume) override;
  void setSpeed(double speed) override;
  void setGain(double decibels) override;
  void setEqualisation(std::optional<Equalisation> equalisation) override;
  void setNext(std::optional<NextAudio> next) override;
  void setOutput(const QString& name) override;

  PlayerState state() const override;
  std::chrono::milliseconds position() const override { return position_; }
  std::optional<std::chrono::milliseconds> duration() const override { return duration_; }
  double volume() const override { return volume_; }
  double speed() const override { return speed_; }
  NowPlayingItem nowPlaying() const override { return nowPlaying_; }
  QList<AudioOutput> outputs() const override { return outputs_; }

  // Begins loading the audio engine unless it has begun; returns at once.
  void startEngine();

Q_SIGNALS:
  // The engine was loaded and started, or failed to (opens then fail with the reason).
  void engineStarted();

private:
  enum class EngineStart { notBegun, loading, done };

  // What libmpv last said about the audio it holds.
  struct Engine {
    bool paused = true;
    bool ended = false;  // played to its end and held there
    bool waitingForData = false;
    bool readerIdle = false;  // the stream's reader is not reading: at its end, or with its buffer full
    bool outputOpen = false;
  };
  // The newest open, until it is loaded or fails.
  struct Opening {
    quint64 number = 0;
    std::int64_t entry = 0;  // libmpv's playlist entry, once the load command answered
    bool loaded = false;
    std::optional<QString> failure;
  };

  void onEngineLoaded(std::optional<std::string> failure);
  static void wakeUp(void* self);
  void takeEvents();
  void onEvent(const mpv_event& event);
  void onPropertyChange(std::uint64_t tag, const mpv_event_property& property);
  void onEndOfFile(const mpv_event_end_file& end);
  // libmpv reads a stream that broke off as one that ended: the two are told apart by where the
  // end came.
  bool endedShort() const;
  // Asks where the reader of a stream stopped, once it stops: an end well before libmpv's length
  // puts the end in doubt.
  void checkReadEnd();
  // Audio held at an end short of its length: a stream read to its last bytes ended there; one
  // that stopped well before its size broke off.
  void confirmEnd();
  // Confirms an end in doubt where playback stands still at it without libmpv reporting the end.
  void watchEnd();
  // Asks whether the audio crossed into arrived whole while it was opened ahead of its turn.
  void checkCrossedAudio();
  // Fills in the length of the audio crossed into, when libmpv reports none.
  void askLength();
  // The audio held is lost where it broke: that stays the position, for an open there, and
  // nothing else plays on in its place.
  void breakOff(int code, const QString& reason);
  void onCommandReply(std::uint64_t tag, const mpv_event& event);
  // Replies are told apart by tag; each tag gets the step that handles its reply.
  std::uint64_t expectReply(std::function<void(const mpv_event&)> step);
  // Wakes the open that waits: its audio is ready or failed, or a newer open began.
  void settle();
  bool openReady() const;
  // Puts the hint behind the current audio in libmpv's playlist, in place of an older one.
  void queueNext();
  // A hint's audio as libmpv's playlist holds it, with the chain it was queued with.
  struct QueuedAudio {
    NextAudio next;
    SoundChain chain;
  };
  void crossInto(const QueuedAudio& queued);
  // libmpv's "gapless-audio": weak while an entry waits to go on into, no otherwise.
  void setGapless(bool on);
  // Gives the audio playing now the wanted gain and equaliser, unless it already has them. Gains
  // move there in small steps, one each time soundRamp_ fires.
  void applySound();
  void sendFilterCommands(const QList<FilterCommand>& commands);
  // The levelling gain and the equaliser the audio held is to play with.
  SoundChain wantedChain() const;
  // Reports of libmpv are about the audio the service shows, not one it is leaving.
  bool reportsAreCurrent() const;

  EngineStart engineStart_ = EngineStart::notBegun;
  std::unique_ptr<QThread> engineLoader_;
  QString engineFailure_;
  std::vector<std::coroutine_handle<>> waitingForEngine_;
  // Before the session: libmpv's threads may call wakeUp while the session is still being made.
  std::atomic_bool wakeupPosted_ = false;
  std::unique_ptr<MpvSession> session_;  // once the engine has started
  QHash<std::uint64_t, std::function<void(const mpv_event&)>> replies_;
  std::uint64_t lastTag_ = 0;

  Engine engine_;
  Opening opening_;
  bool holding_ = false;  // some audio is opened (or being opened)
  bool crossing_ = false;
  bool gapless_ = true;  // as the session starts  // into a hint's audio, whose playback has not yet started on the output
  std::int64_t playingEntry_ = 0;
  // Counts the audio held (opened, crossed into, or let go of): a reply about one is not applied
  // to the next, which libmpv may not have reported starting yet.
  quint64 heldAudio_ = 0;
  bool holdingStream_ = false;  // the audio held is read over the network
  bool endInDoubt_ = false;     // see checkReadEnd
  std::uint64_t endCheck_ = 0;
  std::chrono::milliseconds readTo_{0};  // where the reader stopped, for an end in doubt
  std::optional<std::chrono::milliseconds> stillAt_;
  QTimer endWatch_;  // the end being checked by confirmEnd, while libmpv stays there
  int seeksUnanswered_ = 0;
  bool seekLanding_ = false;  // positions reported before a seek is done are stale
  std::chrono::milliseconds position_{0};
  std::optional<std::chrono::milliseconds> duration_;
  double volume_ = 1.0;
  double speed_ = 1.0;
  QString output_;  // empty: libmpv's "auto"
  QList<AudioOutput> outputs_;
  double gainDb_ = 0.0;         // wanted for the audio held
  std::optional<Equalisation> equalisation_;
  std::optional<SoundChain> appliedChain_;  // what libmpv plays the audio held with; none: not known
  QTimer soundRamp_;
  // Sound written while a hint waited in libmpv's playlist may have reached the hint's audio
  // instead, if libmpv had begun it before its start was reported.
  enum class SoundWritten { nothing, commands, list };
  SoundWritten writtenWhileQueued_ = SoundWritten::nothing;
  NowPlayingItem nowPlaying_;
  std::optional<NextAudio> next_;
  QHash<std::int64_t, QueuedAudio> queued_;  // libmpv's playlist entries made from hints
  quint64 openCount_ = 0;
  std::coroutine_handle<> waitingOpen_;
};

}  // namespace orvane
