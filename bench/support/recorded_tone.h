#pragma once

// Reading a recorded sine tone: how long it sounded, the longest silence inside it, and the
// largest jump of its phase, which is what a seam where samples were lost or added sounds like.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvane::bench {

struct ToneJoin {
  double toneMs = 0;              // first to last sample of the tone
  double longestSilenceMs = 0;    // inside it; a clean tone stays below a tenth of a millisecond
  double longestSilenceAtMs = 0;  // where it begins, from the tone's start
  double largestPhaseJumpMs = 0;  // the worst half period against the tone's own
  // The largest change from one sample to the next against the largest a clean tone at its
  // loudest makes: above 1, the waveform jumped (a click).
  double largestStepRatio = 0;
  double largestStepAtMs = 0;
};

inline ToneJoin measureTone(const std::vector<float>& samples, int rate, int hz)
{
  ToneJoin join;
  float peak = 0;
  for (const float sample : samples)
    peak = std::max(peak, std::abs(sample));
  if (peak == 0)
    return join;
  const auto sounds = [&](float sample) { return std::abs(sample) > 0.3f * peak; };
  const auto first = std::find_if(samples.begin(), samples.end(), sounds);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), sounds).base();
  const double msPerSample = 1000.0 / rate;
  join.toneMs = double(last - first) * msPerSample;

  size_t quietRun = 0;
  size_t longestQuiet = 0;
  const double halfPeriodMs = 500.0 / hz;
  const double cleanStep = 2 * double(peak) * std::sin(std::numbers::pi * hz / rate);
  double lastCrossing = -1;
  for (auto at = first; at + 1 < last; ++at) {
    quietRun = std::abs(*at) < 0.05f * peak ? quietRun + 1 : 0;
    if (const double step = double(std::abs(at[1] - at[0])) / cleanStep; step > join.largestStepRatio) {
      join.largestStepRatio = step;
      join.largestStepAtMs = double(at - first) * msPerSample;
    }
    if (quietRun > longestQuiet) {
      longestQuiet = quietRun;
      join.longestSilenceAtMs = double(at - first + 1 - quietRun) * msPerSample;
    }
    // Zero crossings, placed between the two samples by their values.
    if ((at[0] < 0) != (at[1] < 0) && at[0] != at[1]) {
      const double crossing = double(at - first) + double(at[0]) / double(at[0] - at[1]);
      if (lastCrossing >= 0)
        join.largestPhaseJumpMs =
            std::max(join.largestPhaseJumpMs, std::abs((crossing - lastCrossing) * msPerSample - halfPeriodMs));
      lastCrossing = crossing;
    }
  }
  join.longestSilenceMs = double(longestQuiet) * msPerSample;
  return join;
}

}  // namespace orvane::bench
