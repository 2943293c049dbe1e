#pragma once

#include <optional>

namespace orvane {

// Songs are levelled toward one integrated loudness (EBU R128), as streaming services do, so that
// a quiet recording is not drowned by the loud one after it.
struct LoudnessLevelling {
  static constexpr double targetLufs = -14.0;
  // A very quiet song is raised at most this much: more would mostly raise its noise.
  static constexpr double maxBoostDb = 12.0;

  // The gain (dB) that brings a song measured at loudnessLufs toward the target without pushing its
  // loudest sample (samplePeak, linear, 1.0 = full scale) past full scale. A song never measured
  // plays unchanged; one whose peak is unknown is lowered but never raised.
  static double gainDb(std::optional<double> loudnessLufs, std::optional<double> samplePeak);
};

}  // namespace orvane
