#pragma once

#include "features/player/viewmodel/playback_output.h"

#include <memory>

namespace orvane {

// The player's output while this device controls another one of the account.
std::shared_ptr<PlaybackOutput> remotePlaybackOutput();

}  // namespace orvane
