#pragma once

#include <optional>

namespace orvane::LoudnessLevelling {

// Where levelled songs meet: loud enough for quiet rooms, with room left below full scale.
inline constexpr double targetLufs = -14.0;
// A near-silent recording is not pulled up into its own noise.
inline constexpr double maxBoostDb = 12.0;
// What a measurement can be: the meter's gate below, a full-scale square wave above. Anything
// else is a broken measurement, and a song is not silenced or blared for it.
inline constexpr double quietestLufs = -70.0;
inline constexpr double loudestLufs = 10.0;

// The gain that brings a song measured at loudnessLufs toward the target. A boost stops where the
// song's loudest sample (1.0 is full scale) would clip; without a known peak a song is only made
// quieter, never louder. A song never measured, or measured impossibly, plays unchanged.
double gainDb(std::optional<double> loudnessLufs, std::optional<double> samplePeak);

}  // namespace orvane::LoudnessLevelling
