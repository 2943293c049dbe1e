/*
 * Tests the sleep timer against the fixture's virtual clock. A timed setting pauses playback
 * exactly at its end time and then turns itself off. An after-song setting makes the next song end
 * stop on the current song, once. Starting either setting replaces the other, and cancel clears
 * both. Each test starts a queue with play before it arms the timer.
 */
#include "features/player/viewmodel/sleep_timer.h"

#include "player_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

struct SleepTimerTest : PlayerFixture {
  std::shared_ptr<SleepTimer> timer() { return container->readHolder(sleepTimerProvider); }
  SleepTimerState timerState() { return container->read(sleepTimerProvider); }
  void play(const QStringList& queue)
  {
    // The queue is set before the first song starts, so the song ends in the tests have a next
    // song they could move on to.
    container->readHolder(playQueueProvider)->setQueue(songs(queue));
    finished(current()->playOrToggle(song(queue.first())));
  }
};

TEST_F(SleepTimerTest, PausesAtTheChosenTimeAndTurnsOff)
{
  play({QStringLiteral("A")});
  const QDateTime started = clock->now();
  timer()->start(30min);
  // The expected end is the clock's start plus 30 minutes (1800 seconds), compared in local time.
  EXPECT_EQ(timerState().endsAt, started.addSecs(30 * 60).toLocalTime());
  EXPECT_FALSE(timerState().afterSong);

  // One millisecond before the 30-minute mark, playback still runs; the pause falls exactly on the
  // mark.
  clock->advance(30min - 1ms);
  EXPECT_TRUE(player->state().playing);
  clock->advance(1ms);
  EXPECT_FALSE(player->state().playing);
  EXPECT_FALSE(timerState().isOn());
}

TEST_F(SleepTimerTest, EndOfSongStopsThereInsteadOfMovingOnOnce)
{
  play({QStringLiteral("A"), QStringLiteral("B")});
  timer()->startAfterSong();
  EXPECT_EQ(timerState(), (SleepTimerState{std::nullopt, true}));

  player->reachEnd();
  flushEvents();
  EXPECT_EQ(currentId(), QStringLiteral("A")) << "the queue does not move on";
  EXPECT_EQ(opens().size(), 1);
  EXPECT_FALSE(timerState().isOn()) << "the setting is spent";

  finished(current()->togglePlay());
  player->reachEnd();
  ASSERT_TRUE(runUntil([&] { return currentId() == QStringLiteral("B"); })) << "the next end moves on as usual";
}

TEST_F(SleepTimerTest, EachSettingReplacesTheOtherAndTurnOffClearsBoth)
{
  play({QStringLiteral("A")});
  timer()->start(15min);
  timer()->startAfterSong();
  EXPECT_FALSE(timerState().endsAt.has_value());
  clock->advance(20min);
  EXPECT_TRUE(player->state().playing) << "the replaced timer no longer pauses";

  timer()->start(45min);
  EXPECT_FALSE(timerState().afterSong);
  timer()->cancel();
  EXPECT_EQ(timerState(), SleepTimerState{});
  clock->advance(1h);
  EXPECT_TRUE(player->state().playing);
}

}  // namespace
