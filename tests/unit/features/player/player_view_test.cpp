/*
 * Tests three view models. PlayerViewModel is attached in the fixture, while PlayerScreenViewModel
 * and PlayerKeysViewModel are made inside their tests. moveTo sets the fake player's position,
 * emits the signal and flushes events, so the view sees the new time before the checks. The tests
 * cover a song shown while another plays, dragging against seeking, rounding to whole seconds, the
 * busy state, the queue controls, when the screen makes a new view, and key steps for seeking and
 * volume.
 */
#include "features/player/viewmodel/player_keys_view_model.h"
#include "features/player/viewmodel/player_screen_view_model.h"
#include "features/player/viewmodel/player_view_model.h"

#include "player_fixture.h"

#include <QSignalSpy>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

struct PlayerView : SignedInPlayerFixture {
  std::unique_ptr<PlayerViewModel> view = std::make_unique<PlayerViewModel>();

  void SetUp() override
  {
    SignedInPlayerFixture::SetUp();
    view->attach(*container);
  }
  void TearDown() override
  {
    // The view is released before the base fixture's teardown runs.
    view.reset();
    SignedInPlayerFixture::TearDown();
  }
  void play(const QStringList& queueIds, const QString& id)
  {
    queue()->setQueue(songs(queueIds));
    finished(current()->playOrToggle(song(id)));
  }
  void moveTo(std::chrono::milliseconds position)
  {
    player->currentPosition = position;
    Q_EMIT player->positionChanged();
    flushEvents();
  }
};

TEST_F(PlayerView, ASongThatIsNotCurrentShowsStoppedAndItsPlayMakesItTheQueue)
{
  play({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
  moveTo(30s);
  // A plays at 30 s while the view shows C, which is neither current nor in the queue.
  view->setSong(QVariant::fromValue(song(QStringLiteral("C"))));

  EXPECT_FALSE(view->isCurrent());
  EXPECT_TRUE(view->someSongCurrent()) << "previous and next stay usable";
  EXPECT_FALSE(view->playing());
  EXPECT_EQ(view->seekValue(), 0.0);
  EXPECT_EQ(view->seekText(), QStringLiteral("0:00"));
  EXPECT_EQ(view->durationMs(), 0.0) << "the seek bar is off";
  EXPECT_EQ(view->progress(), 0.0);

  // Pressing play on the shown song starts C. C replaces the queue, and the duration becomes 3:00,
  // from 180 s.
  view->playOrPause();
  ASSERT_TRUE(runUntil([&] { return view->playing(); }));
  EXPECT_EQ(currentId(), QStringLiteral("C"));
  ASSERT_EQ(queue()->state().songs.size(), 1) << "a song outside the queue becomes the whole queue";
  EXPECT_EQ(view->durationText(), QStringLiteral("3:00"));

  view->playOrPause();
  ASSERT_TRUE(runUntil([&] { return !view->playing(); })) << "the same button pauses";
}

TEST_F(PlayerView, DraggingMovesTheTimesAndSeeksOnlyWhenTheDragEnds)
{
  play({QStringLiteral("A")}, QStringLiteral("A"));
  view->setSong(QVariant::fromValue(song(QStringLiteral("A"))));
  moveTo(10s);
  ASSERT_EQ(view->seekValue(), 10000.0);

  // While dragging, the time text follows the 60 s thumb but the progress follows the player's 11
  // s. No seek is sent yet.
  view->drag(60000);
  moveTo(11s);
  EXPECT_EQ(view->seekText(), QStringLiteral("1:00")) << "the time follows the thumb, not the player";
  EXPECT_EQ(view->progress(), 11000.0 / 180000.0) << "the waveform follows the player";
  EXPECT_TRUE(player->calls.filter(QStringLiteral("seek")).isEmpty());

  // 500000 ms is past the 180000 ms song, so the thumb is clamped to the end.
  view->drag(500000);
  EXPECT_EQ(view->seekValue(), 180000.0) << "clamped to the song";
  // Ending the drag sends a single seek, with the fraction of a millisecond dropped: 90000.4
  // becomes 90000.
  view->endDrag(90000.4);
  EXPECT_EQ(player->calls.filter(QStringLiteral("seek")), QStringList{QStringLiteral("seek 90000")});
  ASSERT_TRUE(runUntil([&] { return view->seekValue() == 90000.0; }));
  moveTo(91s);
  EXPECT_EQ(view->seekValue(), 91000.0) << "after the seek the bar follows the player again";
}

TEST_F(PlayerView, TheBarAndTheWaveformMoveInWholeSecondsWithTheTime)
{
  play({QStringLiteral("A")}, QStringLiteral("A"));
  view->setSong(QVariant::fromValue(song(QStringLiteral("A"))));
  // 45999 ms is shown as 45000: the bar, the waveform and the text all move down to whole seconds.
  moveTo(45999ms);
  EXPECT_EQ(view->seekValue(), 45000.0);
  EXPECT_EQ(view->progress(), 45000.0 / 180000.0);
  EXPECT_EQ(view->seekText(), QStringLiteral("0:45"));
  view->drag(60500);
  EXPECT_EQ(view->seekValue(), 60500.0) << "a dragged thumb is not rounded";
}

TEST_F(PlayerView, BusyWhileTheSongLoadsWhateverThePlayFlag)
{
  player->holdOpens = true;
  queue()->setQueue(songs({QStringLiteral("A")}));
  // select loads the song without setting it to play, and opens are held so the loading state
  // lasts.
  auto selecting = start(current()->select(song(QStringLiteral("A"))));
  view->setSong(QVariant::fromValue(song(QStringLiteral("A"))));
  player->currentState = {false, ProcessingState::Loading};
  Q_EMIT player->stateChanged();
  ASSERT_TRUE(runUntil([&] { return view->busy(); })) << "loading without being set to play";
  EXPECT_FALSE(view->playing());
  player->finishHeldOpen();
  ASSERT_TRUE(selecting.finish());
  ASSERT_TRUE(runUntil([&] { return !view->busy(); }));
}

TEST_F(PlayerView, TheQueueControlsShowTheirState)
{
  view->setSong(QVariant::fromValue(song(QStringLiteral("A"))));
  EXPECT_EQ(view->repeat(), QStringLiteral("off"));
  EXPECT_FALSE(view->shuffle());
  // One press of cycleRepeat moves off to all.
  view->cycleRepeat();
  view->toggleShuffle();
  EXPECT_EQ(view->repeat(), QStringLiteral("all"));
  EXPECT_TRUE(view->shuffle());
  EXPECT_FALSE(view->sleepTimerOn());
}

TEST_F(PlayerView, TheScreenFollowsTheCurrentSongAndMakesANewViewOnlyForAnotherSong)
{
  play({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
  PlayerScreenViewModel screen;
  screen.attach(*container);
  screen.setSong(QVariant::fromValue(song(QStringLiteral("A"))));
  // The spy counts songIdChanged, which marks a new view.
  QSignalSpy newViews(&screen, &PlayerScreenViewModel::songIdChanged);

  SongModel edited = song(QStringLiteral("A"));
  edited.songName = QStringLiteral("Renamed");
  // An edit keeps the song's id, so the screen takes the new name without a new view.
  current()->replaceSong(edited);
  flushEvents();
  EXPECT_EQ(screen.song().value<SongModel>().songName, QStringLiteral("Renamed"));
  EXPECT_EQ(newViews.count(), 0) << "an edit keeps the view";

  // Moving to another song changes the id and gives exactly one new view.
  finished(queue()->next());
  ASSERT_TRUE(runUntil([&] { return screen.songId() == QStringLiteral("B"); }));
  EXPECT_EQ(newViews.count(), 1);
}

TEST_F(PlayerView, KeysSeekWithinTheSongAndStepTheVolume)
{
  PlayerKeysViewModel keys;
  keys.attach(*container);
  keys.seekStepBy(1);
  EXPECT_TRUE(player->calls.filter(QStringLiteral("seek")).isEmpty()) << "nothing to seek without a song";

  play({QStringLiteral("A")}, QStringLiteral("A"));
  // Each key press moves 5 s. From 60 s it goes to 65000. From 3 s it is clamped at 0, and from
  // 178 s it is clamped at the 180000 end.
  const std::vector<std::tuple<std::chrono::milliseconds, int, QString>> seeks{
      {60s, 1, QStringLiteral("seek 65000")}, {3s, -1, QStringLiteral("seek 0")}, {178s, 1, QStringLiteral("seek 180000")}};
  for (const auto& [from, direction, expected] : seeks) {
    moveTo(from);
    keys.seekStepBy(direction);
    EXPECT_EQ(player->calls.last(), expected);
  }

  player->currentVolume = 0.95;
  // Each volume step is 0.1. 0.95 goes up to at most 1.0, and three steps down from there give
  // 0.7.
  keys.volumeStepBy(1);
  EXPECT_EQ(player->currentVolume, 1.0) << "never above full";
  for (int i = 0; i < 3; ++i)
    keys.volumeStepBy(-1);
  EXPECT_DOUBLE_EQ(player->currentVolume, 0.7);
}

}  // namespace
