/*
 * Computes a song's levelling gain from its measured loudness and sample peak, capping any boost
 * by the peak's headroom.
 */
#include "loudness_levelling.h"

#include <algorithm>
#include <cmath>

namespace orvane::LoudnessLevelling {

double gainDb(std::optional<double> loudnessLufs, std::optional<double> samplePeak)
{
  if (!loudnessLufs || !(*loudnessLufs >= quietestLufs && *loudnessLufs <= loudestLufs))
    return 0.0;
  const double wanted = std::min(targetLufs - *loudnessLufs, maxBoostDb);
  if (wanted <= 0.0)
    return wanted;
  if (!samplePeak || !std::isfinite(*samplePeak) || *samplePeak <= 0.0)
    return 0.0;
  // For example, -20 LUFS wants +6 dB, and a peak of 0.5 leaves about 6.02 dB of headroom, so the
  // full 6 dB applies.
  const double headroom = -20.0 * std::log10(*samplePeak);
  return std::clamp(wanted, 0.0, std::max(headroom, 0.0));
}

}  // namespace orvane::LoudnessLevelling
