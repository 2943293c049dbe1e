// The filter chain libmpv is given for the levelling gain and the equaliser, and the commands that
// change it while it plays.
#include "sound_chain.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

using Type = EqualiserFilter::Type;

Equalisation peak(double gainDb, double preampDb = 0, Type type = Type::Peak)
{
  return {preampDb, {{type, 1000, gainDb, 1.41}}};
}

TEST(SoundChain, IsOneLabelledStepPerFilterAndNothingWhenItChangesNothing)
{
  EXPECT_EQ(SoundChain{}.filterList(), QByteArray()) << "untouched sound goes through no filter";
  EXPECT_EQ((SoundChain{-3, std::nullopt}.filterList()), QByteArray("@level:lavfi=graph=%15%volume=-3.000dB"));
  EXPECT_EQ((SoundChain{0, peak(6, -6.5)}.filterList()),
            QByteArray("@level:lavfi=graph=%14%volume=0.000dB,@rate:lavfi=graph=%15%aresample=48000,"
                       "@preamp:lavfi=graph=%15%volume=-6.500dB,"
                       "@eq0:lavfi=graph=%40%equalizer=f=1000.000:t=q:w=1.410:g=6.000"));
  const SoundChain high{0, Equalisation{0, {{Type::HighShelf, 23000, -3, 0.71}}}};
  EXPECT_TRUE(high.filterList().endsWith("highshelf=f=20000.000:t=q:w=0.710:g=-3.000"))
      << "a filter past the lowest song rate's reach would be unstable";
}

struct ChangeCase {
  const char* name;
  SoundChain from;
  SoundChain to;
  std::optional<QList<FilterCommand>> commands;  // none: a new list
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class SoundChainChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(SoundChainChange, ReachesThePlayingFiltersWhenTheStepsStayTheSame)
{
  EXPECT_EQ(GetParam().to.commandsFrom(GetParam().from), GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundChainChange,
    ::testing::Values(
        ChangeCase{"LevellingBegins", {}, {-3, std::nullopt}, std::nullopt},
        ChangeCase{"LevellingChanges", {-3, std::nullopt}, {-5, std::nullopt},
                   QList<FilterCommand>{{"level", "volume", "-5.000dB"}}},
        ChangeCase{"ABandMoves", {0, peak(2)}, {0, peak(6)}, QList<FilterCommand>{{"eq0", "g", "6.000"}}},
        ChangeCase{"ThePreampMoves", {0, peak(6, -6)}, {0, peak(6, -3)},
                   QList<FilterCommand>{{"preamp", "volume", "-3.000dB"}}},
        ChangeCase{"NothingChanges", {-2, peak(6)}, {-2, peak(6)}, QList<FilterCommand>{}},
        ChangeCase{"APeakBecomesAShelf", {0, peak(6)}, {0, peak(6, 0, Type::LowShelf)}, std::nullopt},
        ChangeCase{"TheEqualiserGoesOff", {0, peak(6)}, {0, std::nullopt}, std::nullopt},
        ChangeCase{"MoreFilters", {0, peak(6)}, {0, Equalisation{0, {{Type::Peak, 1000, 6, 1.41}, {Type::Peak, 50, 1, 1}}}},
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
