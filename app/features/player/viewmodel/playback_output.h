#pragma once

#include "features/player/model/remote_playback_state.h"
#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <QJsonObject>

#include <optional>

namespace orvane {

// Another device can play instead of this one: then the player's commands go to it and its cells
// show that device's state. The feature that reaches the other devices fills this at start-up.
// The watch functions read through the given cell's Ref, so that cell follows the answer.
class PlaybackOutput {
public:
  virtual ~PlaybackOutput() = default;

  // The device that plays instead of this one; none while this one plays.
  virtual std::optional<QString> watchTarget(state::Ref& ref) const = 0;
  // That device's last published state; none until its first one.
  virtual std::optional<RemotePlaybackState> watchState(state::Ref& ref) const = 0;
  // That device's name as the account's device list gives it; empty while this one plays.
  virtual QString watchName(state::Ref& ref) const = 0;
  // A command for that device ("toggle", "seek", …); nothing while this device plays.
  virtual void send(state::Ref& ref, const QString& action, const std::optional<QJsonObject>& data) const = 0;
  // Starts the song there, with the queue to go on with.
  virtual void play(state::Ref& ref, const SongModel& song, const QList<SongModel>& queue) const = 0;
};

inline const auto playbackOutputProvider =
    state::ValueCell<PlaybackOutput>::mustBeOverridden(QStringLiteral("playbackOutputProvider"));

// The answers of PlaybackOutput as cells, so the player watches and listens to them like its own.
class OutputDevice : public state::Holder<std::optional<QString>> {
public:
  std::optional<QString> build() override { return ref().read(playbackOutputProvider)->watchTarget(ref()); }
};

class OutputPlayback : public state::Holder<std::optional<RemotePlaybackState>> {
public:
  std::optional<RemotePlaybackState> build() override { return ref().read(playbackOutputProvider)->watchState(ref()); }
};

class OutputDeviceName : public state::Holder<QString> {
public:
  QString build() override { return ref().read(playbackOutputProvider)->watchName(ref()); }
};

inline const state::HolderCell<OutputDevice> outputDeviceProvider{QStringLiteral("outputDeviceProvider"),
                                                                  state::Lifetime::KeptAlive};
inline const state::HolderCell<OutputPlayback> outputPlaybackProvider{QStringLiteral("outputPlaybackProvider"),
                                                                      state::Lifetime::KeptAlive};
inline const state::HolderCell<OutputDeviceName> outputDeviceNameProvider{QStringLiteral("outputDeviceNameProvider"),
                                                                          state::Lifetime::KeptAlive};

}  // namespace orvane
