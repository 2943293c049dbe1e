/*
 * Tests the providers that expose the fake player's state, position and duration. Each provider
 * starts from the player's current values and follows its changes. A duration signal that carries
 * the same value notifies no watcher. The plain PlayerFixture is used under a local name.
 */
#include "features/player/viewmodel/player_streams.h"

#include "player_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

using PlayerStreams = PlayerFixture;

TEST_F(PlayerStreams, StartWithThePlayersValuesAndFollowIt)
{
  state::Consumer screen(*container);
  // Before any song the state reads as not playing and idle, and the position reads as 0.
  EXPECT_EQ(*screen.watch(playerStateProvider, [] {}).valueOrNone(), (PlayerState{false, ProcessingState::Idle}));
  EXPECT_EQ(*screen.watch(playerPositionProvider, [] {}).valueOrNone(), 0ms);

  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  EXPECT_EQ(*container->read(playerStateProvider).valueOrNone(), (PlayerState{true, ProcessingState::Ready}));
  player->seek(61s);
  EXPECT_EQ(*container->read(playerPositionProvider).valueOrNone(), 61s);
}

TEST_F(PlayerStreams, AnEqualDurationIsAnnouncedOnce)
{
  state::Consumer screen(*container);
  int changes = 0;
  // The watcher counts notifications. The first two signals carry an unchanged duration and must
  // not trigger it.
  screen.watch(playerDurationProvider, [&] { ++changes; });
  Q_EMIT player->durationChanged();
  Q_EMIT player->durationChanged();
  EXPECT_EQ(changes, 0);
  player->durationToReport = 90s;
  Q_EMIT player->durationChanged();
  // A new duration of 90 s triggers exactly one notification.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(*container->read(playerDurationProvider).valueOrNone(), std::optional(90s));
}

}  // namespace
