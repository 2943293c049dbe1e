#pragma once

#include "features/player/model/remote_playback_state.h"

#include "core/state/state.h"

#include <optional>

namespace orvane {

// Where playback happens: the id of the device this one controls, or none while this device
// plays itself. Not kept: every run starts on this device. Control ends by itself when that
// device goes offline or the connection is lost; nothing starts playing here then.
class RemoteOutput : public state::Holder<std::optional<QString>> {
public:
  std::optional<QString> build() override;
  // Only the transfer sets it.
  void set(std::optional<QString> target) { setState(std::move(target)); }
};

// The controlled device's last published state; none until its first one arrives, and again
// whenever the output changes.
class RemotePlayback : public state::Holder<std::optional<RemotePlaybackState>> {
public:
  std::optional<RemotePlaybackState> build() override;
};

// Sends the command to the device this one controls; while this device plays itself, nothing.
void sendToControlledDevice(state::Ref& ref, const QString& action, const std::optional<QJsonObject>& data = std::nullopt);

inline const state::HolderCell<RemoteOutput> remoteOutputProvider{QStringLiteral("remoteOutputProvider"),
                                                                  state::Lifetime::KeptAlive};
inline const state::HolderCell<RemotePlayback> remotePlaybackProvider{QStringLiteral("remotePlaybackProvider"),
                                                                      state::Lifetime::KeptAlive};

}  // namespace orvane
