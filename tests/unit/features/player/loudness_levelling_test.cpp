#include "features/player/model/loudness_levelling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvane;

namespace {

struct Case {
  const char* what;
  std::optional<double> lufs;
  std::optional<double> peak;
  double gain;
};

class Levelling : public ::testing::TestWithParam<Case> {};

TEST_P(Levelling, GainsTowardTheTargetWithinTheLimits)
{
  const Case& c = GetParam();
  EXPECT_NEAR(LoudnessLevelling::gainDb(c.lufs, c.peak), c.gain, 0.01) << c.what;
}

const double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Songs, Levelling,
    ::testing::Values(Case{"never measured", std::nullopt, 0.5, 0.0},
                      Case{"loud song lowered", -6.0, 1.0, -8.0},
                      Case{"quiet song raised, room to spare", -20.0, 0.1, 6.0},
                      Case{"very quiet song raised at most 12 dB", -40.0, 0.001, 12.0},
                      Case{"raise stops at full scale", -20.0, 0.5, -20.0 * std::log10(0.5)},
                      Case{"peak already at full scale: no raise", -20.0, 1.0, 0.0},
                      Case{"peak unknown: lowered, never raised", -20.0, std::nullopt, 0.0},
                      Case{"peak unknown, loud song still lowered", -8.0, std::nullopt, -6.0},
                      Case{"nonsense peak counts as unknown", -20.0, -1.0, 0.0},
                      Case{"nonsense loudness plays unchanged", nan, 0.5, 0.0}));

}  // namespace
