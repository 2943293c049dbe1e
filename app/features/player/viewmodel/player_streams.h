#pragma once

#include "core/platform/audio_player.h"
#include "core/state/state.h"

#include <optional>

namespace orvane {

// The local player's state, position and duration as cells. Each starts with the player's value
// of the moment and follows its changes; the duration announces a repeated equal value once.
// While another device is controlled, its mirrored state takes their place.
extern const state::StreamCell<PlayerState> playerStateProvider;
extern const state::StreamCell<Milliseconds> playerPositionProvider;
extern const state::StreamCell<std::optional<Milliseconds>> playerDurationProvider;

}  // namespace orvane
