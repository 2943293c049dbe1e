#pragma once

#include <vector>

namespace orvane::server {

// The loudness of bins equal parts of the samples, scaled so the loudest is 1.
std::vector<double> waveformOf(const std::vector<float>& samples, int bins);

}  // namespace orvane::server
