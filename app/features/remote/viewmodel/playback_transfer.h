#pragma once

#include "core/state/state.h"

#include <optional>

namespace orvane {

// Moves playback between this device and the account's others, with song, queue and position.
// The only way the output changes by choice.
class PlaybackTransfer {
public:
  explicit PlaybackTransfer(std::shared_ptr<state::Ref> ref) : ref_(std::move(ref)) {}

  // target: a device id, or none for this device. Choosing the device that plays does nothing.
  QCoro::Task<> to(std::optional<QString> target);

private:
  std::shared_ptr<state::Ref> ref_;
};

inline const state::ValueCell<PlaybackTransfer> playbackTransferProvider{
    QStringLiteral("playbackTransferProvider"), state::Lifetime::KeptAlive,
    [](state::Ref& ref) { return std::make_shared<PlaybackTransfer>(ref.share()); }};

}  // namespace orvane
