#pragma once

#include "core/time/clock.h"

#include <chrono>

namespace orvane {

// The position the screens show: whole seconds. The time, the seek bar, the waveform and the mini
// player's line then move together, once a second, and the window draws one frame for all of them
// instead of one for each whenever it reaches another pixel.
inline Milliseconds shownPosition(Milliseconds position)
{
  return std::chrono::floor<std::chrono::seconds>(position);
}

}  // namespace orvane
