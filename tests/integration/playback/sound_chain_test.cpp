// The filter chain libmpv is given for the levelling gain and the equaliser, and the commands that
// change it while it plays.
#include "sound_chain.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

using Type = EqualiserFilter::Type;

// Builds an equaliser with one band at 1000 Hz and width 1.41. The preamp defaults to 0 dB and the
// type to Peak.
Equalisation peak(double gainDb, double preampDb = 0, Type type = Type::Peak)
{
  return {preampDb, {{type, 1000, gainDb, 1.41}}};
}

TEST(SoundChain, IsOneLabelledStepPerFilterAndNothingWhenItChangesNothing)
{
  EXPECT_EQ(SoundChain{}.filterList(), QByteArray()) << "untouched sound goes through no filter";
  const QByteArray levelling = SoundChain{-3, std::nullopt}.filterList();
  EXPECT_TRUE(levelling.startsWith("@level:lavfi=graph=%")) << levelling.constData();
  EXPECT_TRUE(levelling.contains("%volume=eval=frame:volume='if(gt(volume,0),")) << levelling.constData();
  // Gains are printed with three decimals, so -3 appears as -3.000.
  EXPECT_TRUE(levelling.endsWith(",pow(10,-3.000/20))'")) << "before its first frame the gain is there at once";

  const QByteArrayList steps = SoundChain{0, peak(6, -6.5)}.filterList().split('@');
  ASSERT_EQ(steps.size(), 5) << "nothing before the first label, then level, rate, preamp and one filter";
  // The number between the percent signs is the length of the graph text that follows:
  // "aresample=48000" has 15 characters.
  EXPECT_TRUE(steps[2].startsWith("rate:lavfi=graph=%15%aresample=48000"));
  EXPECT_TRUE(steps[3].startsWith("preamp:") && steps[3].contains("asetnsamples=n=512:p=0,volume=eval=frame:") &&
              steps[3].contains("pow(10,-6.500/20)"))
      << steps[3].constData();
  // The 47 counts the characters of the equalizer text after the second percent sign. Every value
  // is printed with three decimals.
  EXPECT_EQ(steps[4], QByteArray("eq0:lavfi=graph=%47%equalizer=f=1000.000:t=q:w=1.410:g=6.000:a=tdii"));
  // A 23000 Hz shelf is expected to come out at 20000 Hz.
  const SoundChain high{0, Equalisation{0, {{Type::HighShelf, 23000, -3, 0.71}}}};
  EXPECT_TRUE(high.filterList().endsWith("highshelf=f=20000.000:t=q:w=0.710:g=-3.000:a=tdii"))
      << "a filter past the lowest song rate's reach would be unstable";
}

TEST(SoundChain, GivesEveryValueAgainForFiltersOfUnknownValues)
{
  QList<QByteArray> given;
  // The commands run from level to preamp, then through each band's f, w and g in that order.
  for (const FilterCommand& command : SoundChain{-3, peak(6, -2)}.commands())
    given << command.label + ' ' + command.command;
  EXPECT_EQ(given, (QList<QByteArray>{"level volume", "preamp volume", "eq0 f", "eq0 w", "eq0 g"}));
  EXPECT_TRUE(SoundChain{}.commands().isEmpty()) << "no filters, nothing to give";
}

struct ChangeCase {
  const char* name;
  SoundChain from;
  SoundChain to;
  // std::nullopt means the change cannot be made by commands and a whole new filter list is
  // needed. An empty list means nothing needs sending.
  std::optional<QList<FilterCommand>> commands;  // none: a new list
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class SoundChainChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(SoundChainChange, ReachesThePlayingFiltersWhenTheStepsStayTheSame)
{
  // commandsFrom is called on the target chain with the chain that is playing.
  const auto commands = GetParam().to.commandsFrom(GetParam().from);
  ASSERT_EQ(commands.has_value(), GetParam().commands.has_value());
  // When both sides are std::nullopt, there are no commands to compare.
  if (!commands)
    return;
  ASSERT_EQ(commands->size(), GetParam().commands->size());
  for (qsizetype i = 0; i < commands->size(); ++i) {
    const FilterCommand& sent = commands->at(i);
    const FilterCommand& expected = GetParam().commands->at(i);
    EXPECT_EQ(sent.label, expected.label);
    EXPECT_EQ(sent.command, expected.command);
    // A gain the volume filter glides to is inside its expression.
    EXPECT_TRUE(sent.argument == expected.argument || sent.argument.contains("pow(10," + expected.argument + "/20)"))
        << sent.argument.constData();
  }
}

// Only changes of a gain give commands. Starting the levelling, changing a band's type, turning
// the equaliser off or adding a band all need a new list.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundChainChange,
    ::testing::Values(
        ChangeCase{"LevellingBegins", {}, {-3, std::nullopt}, std::nullopt},
        ChangeCase{"LevellingChanges", {-3, std::nullopt}, {-5, std::nullopt},
                   QList<FilterCommand>{{"level", "volume", "-5.000"}}},
        ChangeCase{"ABandMoves", {0, peak(2)}, {0, peak(6)}, QList<FilterCommand>{{"eq0", "g", "6.000"}}},
        ChangeCase{"ThePreampMoves", {0, peak(6, -6)}, {0, peak(6, -3)},
                   QList<FilterCommand>{{"preamp", "volume", "-3.000"}}},
        ChangeCase{"NothingChanges", {-2, peak(6)}, {-2, peak(6)}, QList<FilterCommand>{}},
        ChangeCase{"APeakBecomesAShelf", {0, peak(6)}, {0, peak(6, 0, Type::LowShelf)}, std::nullopt},
        ChangeCase{"TheEqualiserGoesOff", {0, peak(6)}, {0, std::nullopt}, std::nullopt},
        ChangeCase{"MoreFilters", {0, peak(6)}, {0, Equalisation{0, {{Type::Peak, 1000, 6, 1.41}, {Type::Peak, 50, 1, 1}}}},
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Steps of at most 2 dB until the wanted chain is reached, every gain at its own pace.
std::vector<SoundChain> stepsFrom(SoundChain from, const SoundChain& wanted)
{
  // The limit of 50 steps ends the loop even if stepToward never reaches the wanted chain.
  std::vector<SoundChain> steps;
  for (int i = 0; i < 50 && from != wanted; ++i)
    steps.push_back(from = from.stepToward(wanted, 2));
  return steps;
}

TEST(SoundChain, StepsTowardAChangeOfGainsButNotOfFilters)
{
  const Equalisation bassAndTreble{-1, {{Type::Peak, 60, 12, 1.41}, {Type::Peak, 8000, 1, 1.41}}};
  const std::vector<SoundChain> steps = stepsFrom({0, Equalisation{-6, {{Type::Peak, 60, -12, 1.41}, {Type::Peak, 8000, 0, 1.41}}}},
                                                  {-3, bassAndTreble});
  // The largest move is the first band, from -12 dB to 12 dB: 24 dB at 2 dB per step is 12 steps.
  ASSERT_EQ(steps.size(), 12u) << "24 dB in 2 dB steps";
  // The first step moves the band from -12 dB by 2 dB, which gives -10 dB.
  EXPECT_EQ(steps.front().equaliser->filters[0].gainDb, -10);
  EXPECT_EQ(steps.front().equaliser->filters[1].gainDb, 1) << "a small change lands at once";
  EXPECT_EQ(steps.front().equaliser->preampDb, -4) << "the preamp keeps pace with the filters";
  // The levelling goes from 0 dB straight to -3 dB, even though that is more than 2 dB.
  EXPECT_EQ(steps.front().levellingDb, -3) << "the levelling's filter glides by itself";
  EXPECT_EQ(steps.back(), (SoundChain{-3, bassAndTreble}));

  const SoundChain moved{0, Equalisation{0, {{Type::Peak, 120, 12, 0.7}}}};
  // In one step the frequency goes from 1000 Hz to 120 Hz and the width from 1.41 to 0.7, while
  // the gain moves only 2 dB, from 0 dB.
  EXPECT_EQ(stepsFrom({0, peak(0)}, moved).front().equaliser->filters[0],
            (EqualiserFilter{Type::Peak, 120, 2, 0.7}))
      << "frequency and width go where wanted with the first step";
  // Changing the type to a low shelf gives a single step that is the wanted chain itself.
  EXPECT_EQ(stepsFrom({0, peak(0)}, {0, peak(12, 0, Type::LowShelf)}).size(), 1u)
      << "other steps need a new list, which is not eased into";
}

TEST(SoundChain, ACutOfThePreampComesBeforeTheBoostItMakesRoomFor)
{
  // The preamp moves from 0 dB to -8 dB, and the band from 0 dB to 8 dB.
  const std::vector<SoundChain> steps = stepsFrom({0, peak(0, 0)}, {0, peak(8, -8)});
  // The cut takes 8 / 4 = 2 steps and the boost takes 8 / 2 = 4 steps, six in all.
  ASSERT_EQ(steps.size(), 6u) << "8 dB of cut in 4 dB steps, then 8 dB of boost in 2 dB steps";
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_LE(steps[i].equaliser->filters[0].gainDb + steps[i].equaliser->preampDb, 0) << "step " << i;
  // After the second step the cut is complete while the boost has not begun.
  EXPECT_EQ(steps[1].equaliser->preampDb, -8);
  EXPECT_EQ(steps[1].equaliser->filters[0].gainDb, 0);
}

}  // namespace
