/*
 * Tests the mini player view model in two parts. A parameterised suite checks which song colours
 * count as light. A fixture attaches a MiniPlayerViewModel to the signed-in player container. The
 * main test drives the fake player by setting its fields and emitting its signals, then waits with
 * runUntil for the view model to catch up. In that order it covers shown, songName, waiting,
 * playing, progress, togglePlay and openPlayer.
 */
#include "features/player/viewmodel/mini_player_view_model.h"

#include "core/router/app_router_provider.h"

#include "player_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

struct ColourCase {
  const char* name;
  QColor color;
  bool light;
};

class SongColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SongColours, LightOnesGetDarkText)
{
  EXPECT_EQ(isLightColor(GetParam().color), GetParam().light);
}

// The last argument names each instance after its case, so a failure reports the colour, for
// example SongColours/Colours.DeepPurple.
INSTANTIATE_TEST_SUITE_P(Colours, SongColours,
                         ::testing::Values(ColourCase{"White", Qt::white, true}, ColourCase{"Yellow", QColor(0xff, 0xeb, 0x3b), true},
                                           ColourCase{"Accent", QColor(0x4f, 0xac, 0xfe), true},
                                           ColourCase{"DeepPurple", QColor(0x7e, 0x57, 0xc2), false},
                                           ColourCase{"Black", Qt::black, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MiniPlayer : SignedInPlayerFixture {
  std::unique_ptr<MiniPlayerViewModel> mini = std::make_unique<MiniPlayerViewModel>();
  void SetUp() override
  {
    // The base SetUp builds the container, so attach can only run after it.
    SignedInPlayerFixture::SetUp();
    mini->attach(*container);
  }
};

TEST_F(MiniPlayer, ShowsTheCurrentSongItsStateAndProgress)
{
  EXPECT_FALSE(mini->shown()) << "nothing before the first song";
  // Holding opens keeps the song in its loading phase, so the waiting spinner can be seen before
  // finishHeldOpen lets the open complete.
  player->holdOpens = true;
  auto starting = start(current()->playOrToggle(song(QStringLiteral("A"))));
  ASSERT_TRUE(runUntil([&] { return mini->shown(); }));
  player->currentState = {true, ProcessingState::Loading};
  Q_EMIT player->stateChanged();
  EXPECT_EQ(mini->songName(), QStringLiteral("Song A"));
  ASSERT_TRUE(runUntil([&] { return mini->waiting(); })) << "spinning while set to play and loading";
  player->finishHeldOpen();
  ASSERT_TRUE(starting.finish());
  ASSERT_TRUE(runUntil([&] { return mini->playing(); }));

  player->currentPosition = 45s;
  Q_EMIT player->positionChanged();
  // Progress is position over duration: 45 s of the song's 180 s gives 0.25.
  ASSERT_TRUE(runUntil([&] { return mini->progress() == 0.25; })) << "45 s of 180 s";

  mini->togglePlay();
  ASSERT_TRUE(runUntil([&] { return !mini->playing(); }));
  mini->openPlayer();
  // openPlayer is checked through the router's location rather than through the view model itself.
  EXPECT_EQ(container->read(appRouterProvider)->location(), QStringLiteral("/player"));
}

}  // namespace
