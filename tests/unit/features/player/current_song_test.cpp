/*
 * Drives the current-song view model through the PlayerFixture's scripted player, test clock and
 * state container, and checks the result in the player's recorded calls, opens and state. Each
 * test acts through current() or a player signal, waits with finished, start, flushEvents or
 * runUntil, then reads the player, the queue's history, the error provider or the log. A song is
 * opened from its media address at a position in milliseconds and then played. A broken stream
 * leaves the song current and paused where it broke, so the next play opens it again there. Later
 * tests cover dropped plays, the open time limit, media keys, loudness gains and what ending a
 * session clears.
 */
#include "player_fixture.h"

#include "features/player/viewmodel/loudness_setting.h"
#include "features/player/viewmodel/sleep_timer.h"
#include "features/songs/viewmodel/recently_played.h"
#include "features/songs/repositories/songs_local_repository.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

using CurrentSongTest = PlayerFixture;

// Opening a song that is not current records exactly two calls: an open at position 0, then a
// play. The now-playing item takes its id, name, artist and cover address from the song record.
TEST_F(CurrentSongTest, ANewSongIsLoadedFromItsAddressAndPlayed)
{
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  EXPECT_EQ(currentId(), QStringLiteral("A"));
  EXPECT_EQ(player->calls, (QStringList{QStringLiteral("open http://127.0.0.1:9/media/audio/A.ogg at 0"), QStringLiteral("play")}));
  EXPECT_EQ(player->nowPlaying(), (NowPlayingItem{QStringLiteral("A"), QStringLiteral("Song A"), QStringLiteral("Artist"),
                                                QUrl(QStringLiteral("http://127.0.0.1:9/media/covers/A.png"))}));
  EXPECT_TRUE(player->state().playing);
}

// The second and third calls with the same id only flip playing, which is why there is still a
// single open and an empty history. History gains the previous song only when a different one
// takes its place, as B does here.
TEST_F(CurrentSongTest, PlayOnTheCurrentSongTogglesWithoutAHistoryEntry)
{
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  EXPECT_FALSE(player->state().playing);
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  EXPECT_TRUE(player->state().playing);
  EXPECT_EQ(opens().size(), 1);
  EXPECT_TRUE(queue()->history().isEmpty());

  finished(current()->playOrToggle(song(QStringLiteral("B"))));
  ASSERT_EQ(queue()->history().size(), 1);
  EXPECT_EQ(queue()->history().first().id, QStringLiteral("A"));
}

// holdOpens keeps each open pending, so A's load is still running when B's starts. first finishes
// without throwing while second waits on its own held open.
TEST_F(CurrentSongTest, ANewerLoadInterruptsAnOlderOneSilently)
{
  player->holdOpens = true;
  auto first = start(current()->playOrToggle(song(QStringLiteral("A"))));
  auto second = start(current()->playOrToggle(song(QStringLiteral("B"))));
  EXPECT_TRUE(first.finish()) << "the interrupted load ends without an error";
  EXPECT_FALSE(second.done());

  // Errors of the song being replaced arrive while the newer load runs: they are ignored.
  player->breakStream(5s);
  // No error state is published while a newer load is in progress. The same kind of break after B
  // has loaded does publish one.
  EXPECT_EQ(container->read(playbackErrorProvider), std::nullopt);

  player->holdOpens = false;
  // Clearing holdOpens does not release the open that is already held. finishHeldOpen completes
  // it, so B's load can go on to play.
  player->finishHeldOpen();
  ASSERT_TRUE(second.finish());
  EXPECT_EQ(currentId(), QStringLiteral("B"));
  EXPECT_TRUE(player->state().playing);
  player->breakStream(6s);
  EXPECT_NE(container->read(playbackErrorProvider), std::nullopt) << "the loading flag cleared with the newer load";
}

// A break at 83 s pauses, publishes playbackStopped, logs the player's error code and text, and
// keeps A current. The next play opens A again at 83000 ms.
TEST_F(CurrentSongTest, AStreamErrorPausesWhereItBrokeAndPlayLoadsItThereAgain)
{
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  int reports = 0;
  state::Consumer screen(*container);
  // The listener counts every published error state, so two breaks with identical text must still
  // give two calls.
  screen.listen(playbackErrorProvider, [&](const auto&, const auto&) { ++reports; });

  player->breakStream(83s);
  EXPECT_FALSE(player->state().playing);
  EXPECT_EQ(container->read(playbackErrorProvider)->message, CurrentSong::playbackStopped);
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("Playback error: 3 Connection lost")});
  EXPECT_EQ(currentId(), QStringLiteral("A"));

  finished(current()->togglePlay());
  EXPECT_EQ(opens().last(), QStringLiteral("open http://127.0.0.1:9/media/audio/A.ogg at 83000"));
  EXPECT_TRUE(player->state().playing);

  player->breakStream(90s);
  // On a current song whose stream broke, playOrToggle reloads just as togglePlay does, here at
  // the second break's 90000 ms, instead of only toggling.
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  EXPECT_EQ(opens().last(), QStringLiteral("open http://127.0.0.1:9/media/audio/A.ogg at 90000"));
  EXPECT_EQ(reports, 2) << "two reports with the same text are two states";
}

// With playsToDrop at 2, the first play and the retry at 400 ms are ignored and the retry at 800
// ms takes, giving three plays. With 100 to drop, B gets its own play plus retries at 400, 800 and
// 1200 ms, so the count goes from 3 to 7 and no further.
TEST_F(CurrentSongTest, ADroppedPlayRequestIsRepeatedEvery400MsUpToThreeTimes)
{
  player->playsToDrop = 2;
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  EXPECT_EQ(plays(), 1);
  clock->advance(399ms);
  EXPECT_EQ(plays(), 1);
  clock->advance(1ms);
  EXPECT_EQ(plays(), 2);
  clock->advance(400ms);
  EXPECT_EQ(plays(), 3);
  EXPECT_TRUE(player->state().playing);
  clock->advance(2000ms);
  EXPECT_EQ(plays(), 3) << "it stops once the player plays";

  finished(current()->pause());
  player->playsToDrop = 100;
  finished(current()->playOrToggle(song(QStringLiteral("B"))));
  clock->advance(5000ms);
  EXPECT_EQ(plays(), 3 + 1 + 3) << "three retries at most";
}

// Pausing ends the retry schedule. With every play dropped, 2 s would otherwise allow three
// retries, yet the count stays at the first play.
TEST_F(CurrentSongTest, RetriesStopWhenTheUserPauses)
{
  player->playsToDrop = 100;
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  finished(current()->pause());
  clock->advance(2000ms);
  EXPECT_EQ(plays(), 1);
}

// The test flushes events after each media-key signal before it checks anything. With no current
// song, a play-pause key opens nothing.
TEST_F(CurrentSongTest, MediaKeysTakeTheStepsOfTheButtons)
{
  Q_EMIT player->playPauseRequested();
  flushEvents();
  EXPECT_TRUE(opens().isEmpty()) << "no current song: nothing to play";

  // A pause key while a dropped play request is being repeated stays paused.
  player->playsToDrop = 100;
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  Q_EMIT player->pauseRequested();
  clock->advance(2000ms);
  EXPECT_EQ(plays(), 1);
  EXPECT_FALSE(player->state().playing);

  // A play key after a broken stream loads the song again where it broke.
  player->playsToDrop = 0;
  Q_EMIT player->playRequested();
  flushEvents();
  EXPECT_TRUE(player->state().playing);
  player->breakStream(83s);
  Q_EMIT player->playRequested();
  // runUntil waits for the reopened song to report playing before the open at 83000 ms is checked.
  ASSERT_TRUE(runUntil([&] { return player->state().playing; }));
  EXPECT_EQ(opens().last(), QStringLiteral("open http://127.0.0.1:9/media/audio/A.ogg at 83000"));

  Q_EMIT player->playPauseRequested();
  flushEvents();
  EXPECT_FALSE(player->state().playing);
  Q_EMIT player->playPauseRequested();
  flushEvents();
  EXPECT_TRUE(player->state().playing);
  Q_EMIT player->stopRequested();
  flushEvents();
  EXPECT_FALSE(player->state().playing) << "stop pauses; the song stays current";
  EXPECT_EQ(currentId(), QStringLiteral("A"));
}

// The limit is 20 s: at 19 999 ms the load is still pending, and one more millisecond makes it
// fail with tooSlowToLoad. After that no song is current and the player's last call is stop.
TEST_F(CurrentSongTest, AnOpenThatNeverFinishesFailsAfterTwentySeconds)
{
  player->holdOpens = true;
  auto starting = start(current()->playOrToggle(song(QStringLiteral("A"))));
  clock->advance(19'999ms);
  EXPECT_FALSE(starting.done());
  clock->advance(1ms);
  ASSERT_TRUE(starting.finish());
  try {
    starting.take();
    ADD_FAILURE() << "the open should have failed";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(QString::fromUtf8(error.what()), CurrentSong::tooSlowToLoad);
  }
  EXPECT_EQ(currentId(), QString());
  EXPECT_EQ(player->calls.last(), QStringLiteral("stop"));

  // A dropped song that cannot be loaded again in time is reported like any failed reload.
  player->holdOpens = false;
  finished(current()->playOrToggle(song(QStringLiteral("B"))));
  player->breakStream(10s);
  player->holdOpens = true;
  auto resuming = start(current()->togglePlay());
  clock->advance(CurrentSong::openTimeLimit);
  ASSERT_TRUE(resuming.finish());
  EXPECT_EQ(container->read(playbackErrorProvider)->message, CurrentSong::playbackStopped);
}

// With playing cleared and the end reached, togglePlay rewinds with seek 0 and plays without
// opening again, so the last two calls are exactly those.
TEST_F(CurrentSongTest, PlayAfterTheEndStartsTheSongAgain)
{
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  player->currentState.playing = false;
  player->reachEnd();
  finished(current()->togglePlay());
  EXPECT_EQ(player->calls.mid(player->calls.size() - 2), (QStringList{QStringLiteral("seek 0"), QStringLiteral("play")}));
}

// failOpensFor matches part of the address, so only B's open fails. That failure throws to the
// caller and leaves no song current, while a failed reload of the current song keeps it current
// and publishes playbackStopped.
TEST_F(CurrentSongTest, ASongThatCannotBeOpenedIsNotCurrentAndAFailedReloadIsReported)
{
  player->failOpensWith = QStringLiteral("404 Not Found");
  player->failOpensFor = QStringLiteral("/B.ogg");
  EXPECT_THROW(finished(current()->playOrToggle(song(QStringLiteral("B")))), std::runtime_error);
  EXPECT_EQ(currentId(), QString());

  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  player->breakStream(10s);
  player->failOpensFor = QStringLiteral("/A.ogg");
  finished(current()->togglePlay());
  EXPECT_EQ(currentId(), QStringLiteral("A"));
  EXPECT_EQ(container->read(playbackErrorProvider)->message, CurrentSong::playbackStopped);
}

// Only a matching id stops playback; a different id leaves A current.
TEST_F(CurrentSongTest, StopIfCurrentOnlyStopsThatSong)
{
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  finished(current()->stopIfCurrent(QStringLiteral("B")));
  EXPECT_EQ(currentId(), QStringLiteral("A"));
  finished(current()->stopIfCurrent(QStringLiteral("A")));
  EXPECT_EQ(currentId(), QString());
  EXPECT_EQ(player->calls.last(), QStringLiteral("stop"));
}

// takeOver opens at the given position without playing, 42 s becoming 42000 ms. A failed open
// there still makes B current and throws nothing, so togglePlay tries it again at 7000 ms once
// opens succeed.
TEST_F(CurrentSongTest, TakeOverLoadsTheSongPausedAtThePositionAndAFailedLoadWaitsForPlay)
{
  finished(current()->takeOver(song(QStringLiteral("A")), 42s, false));
  EXPECT_EQ(currentId(), QStringLiteral("A"));
  EXPECT_EQ(opens(), QStringList{QStringLiteral("open http://127.0.0.1:9/media/audio/A.ogg at 42000")});
  EXPECT_FALSE(player->state().playing);

  player->failOpensFor = QStringLiteral("B.ogg");
  player->failOpensWith = QStringLiteral("Server unreachable");
  finished(current()->takeOver(song(QStringLiteral("B")), 7s, false));
  EXPECT_EQ(currentId(), QStringLiteral("B"));
  player->failOpensWith.clear();
  finished(current()->togglePlay());
  EXPECT_EQ(opens().last(), QStringLiteral("open http://127.0.0.1:9/media/audio/B.ogg at 7000"));
  EXPECT_TRUE(player->state().playing);
}

// replaceSong swaps the record only when its id matches the current song. Z is therefore ignored,
// the renamed A is read back, and there is still only one open.
TEST_F(CurrentSongTest, AnEditedRecordReplacesTheCurrentOneWithoutAReload)
{
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  SongModel edited = song(QStringLiteral("A"));
  edited.songName = QStringLiteral("Renamed");
  current()->replaceSong(edited);
  current()->replaceSong(song(QStringLiteral("Z")));
  EXPECT_EQ(container->read(currentSongProvider)->songName, QStringLiteral("Renamed"));
  EXPECT_EQ(opens().size(), 1);
}

// The expected gains, -8 dB for -6 LUFS and +6 dB for -20 LUFS with a 0.25 peak, are the same
// values the levelling rule gives in loudness_levelling_test.
TEST_F(CurrentSongTest, LevellingGainsFollowEachSongAndTheRememberedSetting)
{
  SongModel loud = song(QStringLiteral("A"));
  loud.loudnessLufs = -6.0;
  loud.samplePeak = 1.0;
  SongModel quiet = song(QStringLiteral("B"));
  quiet.loudnessLufs = -20.0;
  quiet.samplePeak = 0.25;
  finished(current()->playOrToggle(loud));
  EXPECT_NEAR(player->gainDb, -8.0, 0.01);
  current()->preloadNext(quiet);
  EXPECT_NEAR(player->hint.value().gainDb, 6.0, 0.01);

  auto setting = container->readHolder(loudnessSettingProvider);
  // Turning levelling off sets the playing song's gain and the preloaded hint's gain to 0, and
  // stores off under levelLoudnessKey.
  setting->set(false);
  flushEvents();
  EXPECT_EQ(player->gainDb, 0.0) << "the song playing now";
  EXPECT_EQ(player->hint.value().gainDb, 0.0) << "and the one behind it";
  EXPECT_EQ(preferences.getString(SongsLocalRepository::levelLoudnessKey), QStringLiteral("off"));

  // A setting that cannot be saved still holds for this run.
  preferences.failWrites = true;
  setting->set(true);
  flushEvents();
  EXPECT_TRUE(container->read(loudnessSettingProvider));
  EXPECT_NEAR(player->gainDb, -8.0, 0.01);

  // C has no loudness measurement, so it plays at 0 dB even with levelling on.
  finished(current()->playOrToggle(song(QStringLiteral("C"))));
  EXPECT_EQ(player->gainDb, 0.0) << "a song never measured plays unchanged";
}

// ---- One user at a time: what played in a session ends with it.

struct SessionEnd {
  // Suffix of the generated test name, returned by the instantiation's name generator.
  const char* name;
  // Ends the signed-in session in one way, acting on the fixture it is given.
  std::function<void(SignedInPlayerFixture&)> end;
};

// Runs the same session-end test once for each SessionEnd value.
class PlayerAtSessionEnd : public SignedInPlayerFixture, public ::testing::WithParamInterface<SessionEnd> {};

// The session ends with A in history, B playing with a hint preloaded, a 30 min sleep timer
// running and C's open held. Afterwards everything is idle and empty, C's open returns quietly,
// and C is not in recently played.
TEST_P(PlayerAtSessionEnd, StopsAndForgetsSongQueueHistoryAndSleepTimer)
{
  queue()->setQueue(songs({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
  finished(current()->playOrToggle(song(QStringLiteral("A"))));
  finished(current()->playOrToggle(song(QStringLiteral("B"))));
  container->readHolder(sleepTimerProvider)->start(30min);
  ASSERT_TRUE(player->hint.has_value());
  // The next song is still opening when the session ends.
  player->holdOpens = true;
  auto opening = start(current()->playOrToggle(song(QStringLiteral("C"))));

  GetParam().end(*this);

  ASSERT_TRUE(opening.finish());
  EXPECT_NO_THROW(opening.take()) << "the open ends quietly, as one that a newer one replaced";
  EXPECT_EQ(player->state(), (PlayerState{false, ProcessingState::Idle}));
  EXPECT_EQ(player->nowPlaying(), NowPlayingItem{}) << "the system's media controls show nothing";
  EXPECT_EQ(player->hint, std::nullopt);
  EXPECT_EQ(currentId(), QString());
  EXPECT_TRUE(queue()->state().songs.isEmpty());
  EXPECT_TRUE(queue()->history().isEmpty());
  EXPECT_FALSE(container->read(sleepTimerProvider).isOn());
  EXPECT_TRUE(container->read(recentlyPlayedProvider).isEmpty()) << "the song that was opening is nobody's";

  // The three opens are A, B and the held C. If anything survived the session, the hour and the
  // end of the song would start a play or a new open.
  const qsizetype playsBefore = plays();
  clock->advance(1h);  // play retries, and the old sleep timer
  player->reachEnd();
  flushEvents();
  EXPECT_EQ(plays(), playsBefore);
  EXPECT_EQ(opens().size(), 3) << "nothing of the old queue starts";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PlayerAtSessionEnd,
    ::testing::Values(SessionEnd{"logout",
                                 [](SignedInPlayerFixture& app) {
                                   // With the peer never answering, logout still finishes and ends
                                   // the session.
                                   app.peer.script(ScriptedReply::neverAnswer());
                                   finished(app.container->readHolder(currentUserProvider)->logout());
                                 }},
                      SessionEnd{"refusedToken",
                                 [](SignedInPlayerFixture& app) {
                                   // Reports the session as ended for the given token text.
                                   finished(app.container->readHolder(currentUserProvider)->sessionEnded(QStringLiteral("tk")));
                                 }},
                      SessionEnd{"anotherUser", [](SignedInPlayerFixture& app) { app.signInAs(QStringLiteral("u2")); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
