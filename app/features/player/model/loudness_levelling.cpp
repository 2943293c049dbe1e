#include "loudness_levelling.h"

#include <algorithm>
#include <cmath>

namespace orvane {

double LoudnessLevelling::gainDb(std::optional<double> loudnessLufs, std::optional<double> samplePeak)
{
  if (!loudnessLufs || !std::isfinite(*loudnessLufs))
    return 0.0;
  const double toTarget = std::min(targetLufs - *loudnessLufs, maxBoostDb);
  const bool peakKnown = samplePeak && std::isfinite(*samplePeak) && *samplePeak > 0.0;
  const double headroom = peakKnown ? -20.0 * std::log10(*samplePeak) : 0.0;
  return std::min(toTarget, headroom);
}

}  // namespace orvane
