#pragma once

#include "core/state/state.h"

#include <QString>

#include <optional>

namespace orvane {

// A playback failure that no screen handled directly. No value equality: two reports with the same
// text are two states, and both reach the listeners.
struct PlaybackError {
  QString message;
};

class PlaybackErrorNotifier : public state::Holder<std::optional<PlaybackError>> {
public:
  std::optional<PlaybackError> build() override { return std::nullopt; }
  PlaybackError report(const QString& message);
};

inline const state::HolderCell<PlaybackErrorNotifier> playbackErrorProvider{QStringLiteral("playbackErrorProvider"),
                                                                            state::Lifetime::KeptAlive};

}  // namespace orvane
