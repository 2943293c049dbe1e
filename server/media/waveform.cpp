/*
 * Reduces decoded samples to a fixed number of RMS bins, scaled so the loudest bin is 1 and
 * rounded to three decimals.
 */
#include "waveform.h"

#include <algorithm>
#include <cmath>

namespace orvane::server {

std::vector<double> waveformOf(const std::vector<float>& samples, int bins)
{
  std::vector<double> peaks(static_cast<size_t>(bins), 0.0);
  if (samples.empty() || bins <= 0)
    return peaks;
  // Loudness per bin (root mean square), which shows the music's shape better than peaks.
  std::vector<size_t> counts(peaks.size(), 0);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Samples are spread evenly across the bins: 10 samples into 4 bins land in bins
    // 0,0,0,1,1,2,2,2,3,3, giving counts of 3, 2, 3 and 2.
    const size_t bin = i * peaks.size() / samples.size();
    peaks[bin] += static_cast<double>(samples[i]) * samples[i];
    ++counts[bin];
  }
  for (size_t bin = 0; bin < peaks.size(); ++bin)
    peaks[bin] = counts[bin] ? std::sqrt(peaks[bin] / static_cast<double>(counts[bin])) : 0.0;
  const double loudest = *std::max_element(peaks.begin(), peaks.end());
  for (double& peak : peaks)
    peak = loudest > 0 ? std::round(peak / loudest * 1000.0) / 1000.0 : 0.0;
  return peaks;
}

}  // namespace orvane::server
