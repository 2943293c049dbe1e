/*
 * Checks LoudnessLevelling::gainDb against a table of measured loudness and sample peaks. The
 * cases show a -14 LUFS target, lowering that needs no peak, and raising that goes only up to the
 * peak's headroom and at most 12 dB. Missing, non-number, zero, over-full-scale or out-of-range
 * input gives 0 dB.
 */
#include "features/player/model/loudness_levelling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace orvane;

namespace {

struct LevellingCase {
  const char* what;
  std::optional<double> lufs;
  std::optional<double> peak;
  double gainDb;
};

TEST(LoudnessLevelling, GainsTowardTheTargetWithinTheBoostAndThePeak)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const LevellingCase cases[] = {
      {"a loud master is lowered", -6.0, 1.0, -8.0},
      {"lowering needs no peak", -6.0, std::nullopt, -8.0},
      {"a quiet song is raised", -20.0, 0.25, 6.0},
      {"the boost stops at the peak", -24.0, 0.5, 20.0 * std::log10(2.0)},
      {"and at twelve decibels", -40.0, 0.01, 12.0},
      {"a peak past full scale raises nothing", -20.0, 1.2, 0.0},
      {"an unknown peak raises nothing", -20.0, std::nullopt, 0.0},
      {"a zero peak raises nothing", -20.0, 0.0, 0.0},
      {"at the target nothing changes", -14.0, 0.9, 0.0},
      {"never measured", std::nullopt, 0.5, 0.0},
      {"a measurement that is not a number", nan, 0.5, 0.0},
      {"the loudest a measurement can be", 10.0, 1.0, -24.0},
      {"louder than anything can be", 60.0, 1.0, 0.0},
      {"far beyond anything", 1e308, 1.0, 0.0},
      {"quieter than the meter measures", -90.0, 0.001, 0.0},
      {"a peak that is not a number", -20.0, nan, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(LoudnessLevelling::gainDb(c.lufs, c.peak), c.gainDb, 1e-9) << c.what;
}

}  // namespace
