/*
 * Tests the play queue against the fake player. It covers stepping with next and previous, the
 * repeat and shuffle rules, what happens when a song ends, the history limit, failures to start,
 * queue edits, media keys, and the gapless hint the queue hands to the player. PlayQueueTest sets
 * the list, repeat and shuffle before starting a song, so the rules are in place when playback
 * begins. Results are read back through currentId, the player's recorded calls and the open calls
 * among them. PreloadTest adds a reader for the song the player holds as the one that follows.
 */
#include "features/player/viewmodel/sleep_timer.h"

#include "player_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

struct PlayQueueTest : PlayerFixture {
  // Starts a song from the list, as a song row does.
  void startFrom(const QStringList& list, const QString& id, QueueRepeat repeat = QueueRepeat::off, bool shuffle = false)
  {
    queue()->setQueue(songs(list));
    queue()->setRepeat(repeat);
    queue()->setShuffle(shuffle);
    finished(current()->playOrToggle(song(id)));
  }
  void songEnds()
  {
    // flushEvents lets the queue's reaction to the end report run before the caller checks the
    // result.
    player->reachEnd();
    flushEvents();
  }
};

TEST_F(PlayQueueTest, NextWalksTheQueueAndStopsAtItsEndWithoutRepeat)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"));
  finished(queue()->next());
  EXPECT_EQ(currentId(), QStringLiteral("B"));
  songEnds();
  EXPECT_EQ(currentId(), QStringLiteral("C"));
  finished(queue()->next());
  EXPECT_EQ(currentId(), QStringLiteral("C"));
  // Opens are counted before the end, so any song started after the last one would raise the
  // count.
  const qsizetype opened = opens().size();
  songEnds();
  EXPECT_EQ(opens().size(), opened) << "nothing starts after the last song";
}

TEST_F(PlayQueueTest, RepeatAllWrapsBothWays)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("C"), QueueRepeat::all);
  finished(queue()->next());
  EXPECT_EQ(currentId(), QStringLiteral("A"));
}

TEST_F(PlayQueueTest, PreviousAtTheFirstSongWithRepeatAllPlaysTheLast)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"), QueueRepeat::all);
  finished(queue()->previous());
  EXPECT_EQ(currentId(), QStringLiteral("C"));
}

TEST_F(PlayQueueTest, RepeatOneRestartsTheSongWhenItEndsButNextMovesOn)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("B"), QueueRepeat::one);
  // The calls are cleared so that only the restart caused by the end is compared.
  player->calls.clear();
  songEnds();
  // With repeat one the song is restarted in place, by a seek to 0 and a play, without a new open.
  EXPECT_EQ(player->calls, (QStringList{QStringLiteral("seek 0"), QStringLiteral("play")}));
  EXPECT_EQ(currentId(), QStringLiteral("B"));
  finished(queue()->next());
  EXPECT_EQ(currentId(), QStringLiteral("C"));
}

TEST_F(PlayQueueTest, ASongOutsideTheQueueIsFollowedByTheQueuesFirst)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
  // A is still playing but is no longer in the new list, so next falls back to the list's first
  // song.
  queue()->setQueue(songs({QStringLiteral("X"), QStringLiteral("Y")}));
  finished(queue()->next());
  EXPECT_EQ(currentId(), QStringLiteral("X"));
}

TEST_F(PlayQueueTest, ARepeatedEndReportMovesOnOnce)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"));
  player->holdOpens = true;  // the next song is still opening when the report comes again
  player->reachEnd();
  Q_EMIT player->stateChanged();
  // Two opens are expected: A's own open and the one for B. The repeated stateChanged must not
  // open a third time.
  EXPECT_EQ(opens().size(), 2);
  player->holdOpens = false;
  player->finishHeldOpen();
  ASSERT_TRUE(runUntil([&] { return currentId() == QStringLiteral("B") && player->state().playing; }));
}

struct ShuffleCase {
  const char* name;
  QueueRepeat repeat;
  bool restarts;
};

class ShuffleOneSong : public PlayQueueTest, public ::testing::WithParamInterface<ShuffleCase> {};

TEST_P(ShuffleOneSong, RestartsTheSongUnlessRepeatIsOff)
{
  // This is a one-song queue with shuffle on. The position is set to 30 s so that a restart shows
  // up as a recorded seek 0.
  startFrom({QStringLiteral("A")}, QStringLiteral("A"), GetParam().repeat, true);
  player->currentPosition = 30s;
  finished(queue()->next());
  // Only repeat off leaves the lone song alone; all and one restart it.
  EXPECT_EQ(player->calls.contains(QStringLiteral("seek 0")), GetParam().restarts);
  EXPECT_EQ(currentId(), QStringLiteral("A"));
}

INSTANTIATE_TEST_SUITE_P(Repeat, ShuffleOneSong,
                         ::testing::Values(ShuffleCase{"Off", QueueRepeat::off, false}, ShuffleCase{"All", QueueRepeat::all, true},
                                           ShuffleCase{"One", QueueRepeat::one, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayQueueTest, ShuffleWithTwoSongsAlwaysGoesToTheOther)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"), QueueRepeat::off, true);
  // Each of the 20 draws must land on the other song, never on the one that is playing.
  for (int step = 0; step < 20; ++step) {
    const QString before = currentId();
    finished(queue()->next());
    EXPECT_NE(currentId(), before);
  }
}

TEST_F(PlayQueueTest, PreviousRestartsAfterThreeSecondsAndOtherwiseWalksTheHistory)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"));
  finished(queue()->next());
  // 4 s is past the three-second mark, so previous restarts B with a seek to 0 instead of going
  // back.
  player->currentPosition = 4s;
  finished(queue()->previous());
  EXPECT_EQ(currentId(), QStringLiteral("B"));
  EXPECT_EQ(player->calls.last(), QStringLiteral("seek 0"));

  // 2 s is under the mark, so previous goes back to A through the history. The song left behind,
  // B, is not added to the history.
  player->currentPosition = 2s;
  finished(queue()->previous());
  EXPECT_EQ(currentId(), QStringLiteral("A"));
  EXPECT_TRUE(queue()->history().isEmpty()) << "the song left by going back is not remembered";
}

TEST_F(PlayQueueTest, TheHistoryKeepsTheLastFiftySongs)
{
  QStringList ids;
  for (int i = 0; i < 55; ++i)
    ids << QStringLiteral("S%1").arg(i);
  startFrom(ids, ids.first());
  // 54 nexts from S0 reach S54 and leave S0 to S53 behind. Only the newest 50 of those are kept,
  // S4 to S53.
  for (int i = 1; i < 55; ++i)
    finished(queue()->next());
  EXPECT_EQ(queue()->history().size(), PlayQueue::historyLimit);

  QStringList walked;
  for (int i = 0; i < 60; ++i) {
    // 1 s keeps every previous under the restart mark, so each call steps back a song.
    player->currentPosition = 1s;
    finished(queue()->previous());
    walked << currentId();
  }
  EXPECT_EQ(walked.mid(0, 3), (QStringList{QStringLiteral("S53"), QStringLiteral("S52"), QStringLiteral("S51")}));
  EXPECT_EQ(walked[49], QStringLiteral("S4")) << "fifty steps back reach the oldest remembered song";
  // Index 49 is the fiftieth step and the last one from history. Index 50 then follows the queue
  // order back from S4.
  EXPECT_EQ(walked[50], QStringLiteral("S3")) << "then the queue order takes over";
}

TEST_F(PlayQueueTest, ASongThatCannotStartIsReportedOnce)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
  // Only B's URL fails, so A starts normally and the failure comes from next.
  player->failOpensWith = QStringLiteral("gone");
  player->failOpensFor = QStringLiteral("/B.ogg");
  finished(queue()->next());
  EXPECT_EQ(container->read(playbackErrorProvider)->message, PlayQueue::couldNotPlayNext);
  // After the failure no song is current.
  EXPECT_EQ(currentId(), QString());
}

TEST_F(PlayQueueTest, SettingsAndEditsOfTheQueue)
{
  queue()->setQueue(songs({QStringLiteral("A"), QStringLiteral("B")}));
  // An empty list is ignored, so the two songs from the earlier call stay.
  queue()->setQueue({});
  EXPECT_EQ(container->read(playQueueProvider).songs.size(), 2) << "an empty list is ignored";

  // Three presses bring repeat back to off. The fourth gives all.
  for (int i = 0; i < 3; ++i)
    queue()->cycleRepeat();
  EXPECT_EQ(container->read(playQueueProvider).repeat, QueueRepeat::off);
  queue()->cycleRepeat();
  EXPECT_EQ(queueRepeatName(container->read(playQueueProvider).repeat), QStringLiteral("all"));

  SongModel edited = song(QStringLiteral("B"));
  edited.songName = QStringLiteral("Renamed");
  // The song is replaced by id in place, so the renamed B stays at index 1.
  queue()->replaceSong(edited);
  EXPECT_EQ(container->read(playQueueProvider).songs[1].songName, QStringLiteral("Renamed"));
  queue()->removeSong(QStringLiteral("A"));
  EXPECT_EQ(container->read(playQueueProvider).songs.size(), 1);

  // A song already present is not added twice. A missing song is put at the front.
  queue()->ensureContains(song(QStringLiteral("B")));
  EXPECT_EQ(container->read(playQueueProvider).songs.size(), 1);
  queue()->ensureContains(song(QStringLiteral("Q")));
  EXPECT_EQ(container->read(playQueueProvider).songs.first().id, QStringLiteral("Q"));
}

TEST_F(PlayQueueTest, MediaKeysStepThroughTheQueue)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
  // Media keys arrive as signals from the player and are handled asynchronously, so the test waits
  // for the change.
  Q_EMIT player->nextRequested();
  ASSERT_TRUE(runUntil([&] { return currentId() == QStringLiteral("B"); }));
  Q_EMIT player->previousRequested();
  ASSERT_TRUE(runUntil([&] { return currentId() == QStringLiteral("A"); }));
}

// Gapless: the player holds the song that follows, and goes on into it by itself.
struct PreloadTest : PlayQueueTest {
  // An empty id means the player holds no hint.
  QString hintedId() const { return player->hint ? player->hint->item.id : QString(); }
};

TEST_F(PreloadTest, TheFollowingSongIsTakenOverWithoutAnOpen)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"));
  ASSERT_EQ(hintedId(), QStringLiteral("B"));
  // The hint carries the song and its URL as the source the player preloads.
  EXPECT_EQ(player->hint->source, QUrl(song(QStringLiteral("B")).songUrl));
  const qsizetype opened = opens().size();

  // crossIntoNext stands for the player moving on by itself. The queue must follow without
  // opening, record A in the history and hint the song after B.
  player->crossIntoNext();
  EXPECT_EQ(currentId(), QStringLiteral("B"));
  EXPECT_EQ(opens().size(), opened);
  EXPECT_EQ(queue()->history().last().id, QStringLiteral("A")) << "the song it left is remembered, as after next";
  EXPECT_EQ(hintedId(), QStringLiteral("C"));
  player->crossIntoNext();
  EXPECT_EQ(hintedId(), QString()) << "nothing follows the last song without repeat";
}

struct HintCase {
  const char* name;
  QueueRepeat repeat;
  const char* current;
  const char* hinted;
};

class WhatFollows : public PreloadTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(WhatFollows, TheHintFollowsTheQueueRules)
{
  const HintCase& c = GetParam();
  // Each case starts a song from A, B, C under one repeat setting and checks which song is hinted
  // to follow it.
  startFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QLatin1String(c.current), c.repeat);
  EXPECT_EQ(hintedId(), QLatin1String(c.hinted));
}

INSTANTIATE_TEST_SUITE_P(Queue, WhatFollows,
                         ::testing::Values(HintCase{"Middle", QueueRepeat::off, "B", "C"},
                                           HintCase{"LastWithoutRepeat", QueueRepeat::off, "C", ""},
                                           HintCase{"LastWithRepeatAll", QueueRepeat::all, "C", "A"},
                                           HintCase{"RepeatOneHoldsTheSameSong", QueueRepeat::one, "B", "B"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreloadTest, ASkipOrAChangedQueueReplacesTheHint)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"));
  // After next, B plays and C is hinted. The new list B, X changes the hint to X, and repeat one
  // changes it to B itself.
  finished(queue()->next());
  EXPECT_EQ(hintedId(), QStringLiteral("C"));
  queue()->setQueue(songs({QStringLiteral("B"), QStringLiteral("X")}));
  EXPECT_EQ(hintedId(), QStringLiteral("X"));
  queue()->setRepeat(QueueRepeat::one);
  EXPECT_EQ(hintedId(), QStringLiteral("B"));
}

TEST_F(PreloadTest, AShuffleDrawIsKeptUntilItIsPlayedAndIsWhatPlays)
{
  QStringList ids;
  for (int i = 0; i < 20; ++i)
    ids << QStringLiteral("S%1").arg(i);
  // There are 20 songs with shuffle on, so the hinted song comes from a draw rather than from the
  // list order.
  startFrom(ids, ids.first(), QueueRepeat::off, true);
  const QString drawn = hintedId();
  ASSERT_FALSE(drawn.isEmpty());
  SongModel edited = song(QStringLiteral("S7"));
  edited.songName = QStringLiteral("Renamed");
  queue()->replaceSong(edited);
  // Replacing a song's details must leave the drawn song as the hint.
  EXPECT_EQ(hintedId(), drawn) << "an edit of the queue does not draw again";
  player->crossIntoNext();
  // The song that plays after the crossing is exactly the one that was hinted.
  EXPECT_EQ(currentId(), drawn);
}

TEST_F(PreloadTest, TheSongThePlayerWentIntoWinsOverAQueueChangedAtTheJoin)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"));
  // The hint for B is saved before the queue changes, so it can be put back as if the player had
  // already taken it.
  const NextAudio alreadyQueued = player->hint.value();
  queue()->setQueue(songs({QStringLiteral("A"), QStringLiteral("X")}));
  ASSERT_EQ(hintedId(), QStringLiteral("X"));
  // The player went on into B before the newer hint reached it.
  player->hint = alreadyQueued;
  player->crossIntoNext();
  EXPECT_EQ(currentId(), QStringLiteral("B"));
  EXPECT_EQ(queue()->history().last().id, QStringLiteral("A"));
  // B is no longer in the list A, X, so the next hint falls back to the list's first song, A.
  EXPECT_EQ(hintedId(), QStringLiteral("A")) << "planned again from B, which the queue no longer holds";
}

TEST_F(PreloadTest, NoHintPastASleepTimerSetToTheSongsEnd)
{
  startFrom({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
  auto timer = container->readHolder(sleepTimerProvider);
  // A timer set to pause at the song's end removes the hint, and cancelling the timer brings the
  // hint for B back.
  timer->startAfterSong();
  EXPECT_EQ(hintedId(), QString());
  timer->cancel();
  EXPECT_EQ(hintedId(), QStringLiteral("B"));
}

struct StatusCase {
  const char* name;
  bool current;
  PlayerState player;
  PlayStatus status;
};

class RowStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(RowStatus, FollowsThePlayerForTheCurrentSongOnly)
{
  // playStatusOf is tested as a plain function, with a current song of id A or none.
  const std::optional<SongModel> current = GetParam().current ? std::optional(SongModel{QStringLiteral("A")}) : std::nullopt;
  EXPECT_EQ(playStatusOf(current, QStringLiteral("A"), GetParam().player), GetParam().status);
}

// A status of waiting needs the current song, the play flag, and a Loading or Buffering state. A
// paused, completed or non-current song reports stopped.
INSTANTIATE_TEST_SUITE_P(
    States, RowStatus,
    ::testing::Values(StatusCase{"NotCurrent", false, {true, ProcessingState::Ready}, PlayStatus::stopped},
                      StatusCase{"Playing", true, {true, ProcessingState::Ready}, PlayStatus::playing},
                      StatusCase{"Buffering", true, {true, ProcessingState::Buffering}, PlayStatus::waiting},
                      StatusCase{"Loading", true, {true, ProcessingState::Loading}, PlayStatus::waiting},
                      StatusCase{"Paused", true, {false, ProcessingState::Ready}, PlayStatus::stopped},
                      StatusCase{"Ended", true, {true, ProcessingState::Completed}, PlayStatus::stopped}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
