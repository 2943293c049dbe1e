#pragma once

#include "equalisation.h"
#include "platform_export.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace orvane {

// What the system's media controls show for the current audio.
struct NowPlayingItem {
  QString id;
  QString title;
  QString artist;
  QUrl artwork;
  bool operator==(const NowPlayingItem&) const = default;
};

// Audio that follows the current audio without a gap: the player opens it before it is needed.
struct NextAudio {
  QUrl source;
  NowPlayingItem item;
  double gainDb = 0.0;  // its levelling gain (setGain)
  bool operator==(const NextAudio&) const = default;
};

// A sound output of this computer, as the sound system names and describes it.
struct AudioOutput {
  QString name;         // what setOutput takes
  QString description;  // for people; the system's words
  bool operator==(const AudioOutput&) const = default;
};

enum class ProcessingState { Idle, Loading, Buffering, Ready, Completed };

struct PlayerState {
  bool playing = false;
  ProcessingState processing = ProcessingState::Idle;
  // Set to play and ready: sound comes out.
  bool sounds() const { return playing && processing == ProcessingState::Ready; }
  // Opening or waiting for data, whether or not it is set to play.
  bool busy() const { return processing == ProcessingState::Loading || processing == ProcessingState::Buffering; }
  bool operator==(const PlayerState&) const = default;
};

// An open that a newer open replaced before it finished; callers tell it apart from real errors.
class LoadInterrupted : public std::runtime_error {
public:
  LoadInterrupted() : std::runtime_error("Loading interrupted") {}
};

// The one audio player of the application, fed to the system's media controls.
class ORVANE_PLATFORM_EXPORT AudioPlayer : public QObject {
  Q_OBJECT
public:
  static inline const QString serviceName = QStringLiteral("audio_player");
  using QObject::QObject;
  ~AudioPlayer() override;

  // Opens a network address or a file at startAt and returns the audio's length when known.
  // Throws LoadInterrupted when a newer open came first, std::runtime_error when it fails.
  virtual QCoro::Task<std::optional<std::chrono::milliseconds>> open(QUrl source,
                                                                     std::chrono::milliseconds startAt,
                                                                     NowPlayingItem item) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Stops playback and lets go of the audio: the system's media controls show nothing, and an
  // open still waiting ends with LoadInterrupted.
  virtual void stop() = 0;
  virtual void seek(std::chrono::milliseconds position) = 0;
  virtual void setVolume(double volume) = 0;  // 0..1
  virtual void setSpeed(double speed) = 0;
  // The levelling gain in dB of the loaded audio and of what opens after it, until changed; apart
  // from the volume, which stays the listener's.
  virtual void setGain(double decibels) = 0;
  // The equaliser after the levelling gain, for the loaded audio (heard at once, without a gap)
  // and what opens after it; none: off.
  virtual void setEqualisation(std::optional<Equalisation> equalisation) = 0;
  // What follows when the current audio ends, so that it starts without a gap; none: playback
  // stops at the end. A newer hint replaces the older one; a hint outlives opens until replaced.
  virtual void setNext(std::optional<NextAudio> next) = 0;
  // Where the sound goes, by an output's name; empty: wherever the system sends it. Heard at once,
  // the audio playing on from where it was. A name that is not among outputs() is not checked here.
  virtual void setOutput(const QString& name) = 0;

  virtual PlayerState state() const = 0;
  virtual std::chrono::milliseconds position() const = 0;
  virtual std::optional<std::chrono::milliseconds> duration() const = 0;
  virtual double volume() const = 0;
  virtual double speed() const = 0;
  // The item of the loaded audio, for the system's media controls.
  virtual NowPlayingItem nowPlaying() const = 0;
  // The outputs the sound system offers now, without the system default; empty until they are
  // known (or when there are none).
  virtual QList<AudioOutput> outputs() const = 0;

Q_SIGNALS:
  void stateChanged();
  void positionChanged();
  void durationChanged();
  void volumeChanged();
  void speedChanged();
  void errorOccurred(int code, const QString& message);
  void nowPlayingChanged();
  void outputsChanged();
  // Playback went on by itself into the audio of the hint, which is now the loaded audio: its
  // item is nowPlaying(), and no "completed" state came between.
  void advanced();
  // From the system's media controls. The player does not act on them itself: the application
  // decides, as for its own buttons (a dropped song is loaded again, retries stop on pause).
  void playRequested();
  void pauseRequested();
  void playPauseRequested();
  void stopRequested();
  void nextRequested();
  void previousRequested();
};

}  // namespace orvane
