/*
 * Drives remote playback end to end through RemoteFixture, whose scripted server relays frames
 * between this app and a second device, tv. One group has this device receive commands from tv and
 * answer with state frames. Another has this device control tv through the playback transfer, so
 * local player and queue operations become commands and tv's states are mirrored into the player
 * and queue providers. The last group checks what the sound sheet and player view show. Because
 * frames travel asynchronously, most tests finish with drainFromApp before reading what the app
 * sent.
 */
#include "remote_fixture.h"

#include "features/player/viewmodel/player_keys_view_model.h"
#include "features/player/viewmodel/player_streams.h"
#include "features/player/viewmodel/player_view_model.h"
#include "features/remote/model/channel_frames.h"
#include "features/remote/viewmodel/sound_sheet_model.h"
#include "features/songs/viewmodel/recently_played.h"

#include "support/screen_messages.h"

using namespace orvane;
using namespace orvane::testing;
using namespace Qt::StringLiterals;

namespace {

// Serializes a song as the app sends it, so expected frames compare as whole JSON objects.
QJsonObject songMap(const SongModel& song) { return objectOf(song.toMap()); }

QJsonArray mapsOf(const QList<SongModel>& songs)
{
  QJsonArray maps;
  for (const SongModel& song : songs)
    maps.append(songMap(song));
  return maps;
}

QStringList idsOf(const QList<SongModel>& songs)
{
  QStringList ids;
  for (const SongModel& song : songs)
    ids << song.id;
  return ids;
}

// ---- This device as the target of another one.

using RemoteReceiving = RemoteFixture;

// The play data carries the song, the whole queue and a fractional position. 61000.4 must reach
// the player as 'seek 61000', and the state sent back reports B, playing, 61000 and a duration of
// 180000.
TEST_F(RemoteReceiving, PlayStartsTheSongWithItsQueueSeeksAndTellsTheState)
{
  command(QStringLiteral("play"), {{QStringLiteral("song"), songMap(song(u"B"_s))},
                                   {QStringLiteral("queue"), mapsOf(songs({u"A"_s, u"B"_s, u"C"_s}))},
                                   {QStringLiteral("position_ms"), 61000.4}});
  EXPECT_EQ(currentId(), u"B"_s);
  EXPECT_EQ(idsOf(queue()->state().songs), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
  EXPECT_TRUE(player->currentState.playing);
  EXPECT_EQ(player->calls.last(), QStringLiteral("seek 61000"));
  waitForSent(QStringLiteral("state"), 1);
  const QJsonObject state = sent(QStringLiteral("state")).last().value(QStringLiteral("data")).toObject();
  EXPECT_EQ(state.value(QStringLiteral("song")).toObject().value(QStringLiteral("id")).toString(), u"B"_s);
  EXPECT_TRUE(state.value(QStringLiteral("playing")).toBool());
  EXPECT_EQ(state.value(QStringLiteral("position_ms")).toInteger(), 61000);
  EXPECT_EQ(state.value(QStringLiteral("duration_ms")).toInteger(), 180000);
}

// A is already playing, so the only new player call must be 'seek 5000', with no reopen. The queue
// afterwards holds just A.
TEST_F(RemoteReceiving, PlayOfThePlayingSongReplacesTheQueueWithoutARestart)
{
  queue()->setQueue(songs({u"A"_s}));
  finished(current()->playOrToggle(song(u"A"_s)));
  const QStringList callsBefore = player->calls;
  command(QStringLiteral("play"), {{QStringLiteral("song"), songMap(song(u"A"_s))}, {QStringLiteral("queue"), QJsonArray()},
                                   {QStringLiteral("position_ms"), 5000}});
  // mid(callsBefore.size()) keeps only the calls the command caused.
  EXPECT_EQ(player->calls.mid(callsBefore.size()), QStringList{QStringLiteral("seek 5000")});
  EXPECT_TRUE(player->currentState.playing);
  EXPECT_EQ(idsOf(queue()->state().songs), QStringList{u"A"_s});
}

// One row of the command table: holds checks the player or queue afterwards, and publishes says
// whether any state frame went back.
struct CommandCase {
  const char* name;
  const char* action;
  const char* data;
  // What the player or queue shows afterwards, and whether a state went back.
  std::function<bool(RemoteFixture&)> holds;
  bool publishes;
};

class RemoteCommands : public RemoteFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(RemoteCommands, AreCarriedOutAndAnsweredWithTheState)
{
  queue()->setQueue(songs({u"A"_s, u"B"_s}));
  finished(current()->playOrToggle(song(u"A"_s)));
  // A plays from queue A,B. Draining and then clearing leaves only the frames the command itself
  // causes.
  drainFromApp();
  peer.channel.received.clear();
  // An empty data text parses to an empty object, which command() leaves out of the frame.
  command(QString::fromUtf8(GetParam().action), QJsonDocument::fromJson(GetParam().data).object());
  drainFromApp();
  EXPECT_TRUE(GetParam().holds(*this));
  // publishes is false only for commands whose data fails to read. Those are logged and get no
  // state in answer.
  EXPECT_EQ(!sent(QStringLiteral("state")).isEmpty(), GetParam().publishes);
}

// Out-of-range volumes are clamped (1.7 → 1.0, -0.2 → 0.0). A non-boolean shuffle and an unknown
// repeat leave shuffle and repeat off. An unknown action changes nothing yet still answers with
// the state. Only malformed play or seek data sends nothing back.
INSTANTIATE_TEST_SUITE_P(
    Actions, RemoteCommands,
    ::testing::Values(
        CommandCase{"toggle", "toggle", "{}", [](RemoteFixture& f) { return !f.player->currentState.playing; }, true},
        CommandCase{"pause", "pause", "{}", [](RemoteFixture& f) { return !f.player->currentState.playing; }, true},
        CommandCase{"resume_while_playing", "resume", "{}", [](RemoteFixture& f) { return f.player->currentState.playing; }, true},
        CommandCase{"seek", "seek", R"({"position_ms":42000})",
                    [](RemoteFixture& f) { return f.player->currentPosition == Milliseconds(42000); }, true},
        CommandCase{"next", "next", "{}", [](RemoteFixture& f) { return f.currentId() == u"B"_s; }, true},
        CommandCase{"shuffle", "shuffle", R"({"value":true})", [](RemoteFixture& f) { return f.queue()->state().shuffle; }, true},
        CommandCase{"shuffle_not_a_boolean", "shuffle", R"({"value":"yes"})",
                    [](RemoteFixture& f) { return !f.queue()->state().shuffle; }, true},
        CommandCase{"repeat", "repeat", R"({"value":"one"})",
                    [](RemoteFixture& f) { return f.queue()->state().repeat == QueueRepeat::one; }, true},
        CommandCase{"repeat_unknown", "repeat", R"({"value":"shuffle"})",
                    [](RemoteFixture& f) { return f.queue()->state().repeat == QueueRepeat::off; }, true},
        CommandCase{"volume_above_one", "volume", R"({"value":1.7})", [](RemoteFixture& f) { return f.player->currentVolume == 1.0; }, true},
        CommandCase{"volume_below_zero", "volume", R"({"value":-0.2})", [](RemoteFixture& f) { return f.player->currentVolume == 0.0; }, true},
        CommandCase{"sync", "sync", "{}", [](RemoteFixture& f) { return f.player->currentState.playing; }, true},
        CommandCase{"unknown", "eject", "{}", [](RemoteFixture& f) { return f.currentId() == u"A"_s; }, true},
        CommandCase{"play_without_a_song", "play", R"({"song":"B"})",
                    [](RemoteFixture& f) { return f.currentId() == u"A"_s; }, false},
        CommandCase{"seek_to_a_text", "seek", R"({"position_ms":"42"})",
                    [](RemoteFixture& f) {
                      // The failed read is logged with the offending key, and the position stays
                      // at zero.
                      return f.player->currentPosition == Milliseconds(0) &&
                             f.log.lines.contains(QStringLiteral("Remote command seek failed: \"position_ms\" is not a number."));
                    },
                    false},
        CommandCase{"play_with_a_queue_that_is_no_list", "play", R"({"song":{"id":"B"},"queue":"A,B"})",
                    [](RemoteFixture& f) { return f.currentId() == u"A"_s; }, false}),
    [](const auto& info) { return info.param.name; });

// After a different user signs in, every state the new connection sends must report no song and
// not playing, so the previous user's song is not told to the next account's devices.
TEST_F(RemoteReceiving, TheNextUserOfThisDeviceTellsNothingOfTheOneBefore)
{
  finished(current()->playOrToggle(serverSong(u"A"_s)));
  signInAs(u"u2"_s);
  ASSERT_TRUE(runUntil([&] { return connectionState().connected; }));
  peer.channel.received.clear();
  // The test waits for a state to follow this device list on the new connection.
  listDevices({me(), tv});
  waitForSent(QStringLiteral("state"), 1);
  for (const QJsonObject& frame : sent(QStringLiteral("state"))) {
    const QJsonObject state = frame.value(QStringLiteral("data")).toObject();
    EXPECT_TRUE(state.value(QStringLiteral("song")).isNull());
    EXPECT_FALSE(state.value(QStringLiteral("playing")).toBool());
  }
}

// With only this device listed, no state frame is sent, yet the command still moves the player to
// 1000 ms.
TEST_F(RemoteReceiving, WithNoOtherDeviceOnlineNothingIsPublished)
{
  listDevices({me()});
  peer.channel.received.clear();
  queue()->setQueue(songs({u"A"_s}));
  finished(current()->playOrToggle(song(u"A"_s)));
  command(QStringLiteral("seek"), {{QStringLiteral("position_ms"), 1000}});
  drainFromApp();
  EXPECT_TRUE(sent(QStringLiteral("state")).isEmpty());
  EXPECT_EQ(player->currentPosition, Milliseconds(1000));
}

// Fifteen 200 ms ticks span 3000 ms of the fake clock. At most one state a second allows two to
// four, depending on where the second boundaries fall. After pause the same ticks, with the
// position unchanged, must send none.
TEST_F(RemoteReceiving, PositionReportsBringAtMostOneStateASecondAndNoneWhilePaused)
{
  queue()->setQueue(songs({u"A"_s}));
  finished(current()->playOrToggle(song(u"A"_s)));
  drainFromApp();
  peer.channel.received.clear();
  for (int step = 1; step <= 15; ++step) {
    clock->advance(Milliseconds(200));
    player->currentPosition = Milliseconds(step * 200);
    Q_EMIT player->positionChanged();
  }
  drainFromApp();
  const qsizetype whilePlaying = sent(QStringLiteral("state")).size();
  EXPECT_GE(whilePlaying, 2);
  EXPECT_LE(whilePlaying, 4);
  player->pause();
  drainFromApp();
  peer.channel.received.clear();
  for (int step = 1; step <= 15; ++step) {
    clock->advance(Milliseconds(200));
    Q_EMIT player->positionChanged();
  }
  drainFromApp();
  EXPECT_TRUE(sent(QStringLiteral("state")).isEmpty());
}

// ---- This device controlling another one.

using RemoteControl = RemoteFixture;

// B plays at 83500 ms. Moving to tv must pause the local player, set the output to tv, and send
// exactly one play command whose data matches playCommandData for B, the A,B queue and that
// position.
TEST_F(RemoteControl, MovingAPlayingSongAwayPausesItHereAndSendsSongQueueAndPosition)
{
  queue()->setQueue(songs({u"A"_s, u"B"_s}));
  finished(current()->playOrToggle(song(u"B"_s)));
  player->currentPosition = Milliseconds(83'500);
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  EXPECT_FALSE(player->currentState.playing);
  EXPECT_EQ(output(), tv);
  drainFromApp();
  const QList<QJsonObject> commands = sent(QStringLiteral("command"));
  ASSERT_EQ(commands.size(), 1);
  EXPECT_EQ(commands[0].value(QStringLiteral("to")).toString(), tv);
  EXPECT_EQ(commands[0].value(QStringLiteral("action")).toString(), QStringLiteral("play"));
  EXPECT_EQ(commands[0].value(QStringLiteral("data")).toObject(), playCommandData(song(u"B"_s), songs({u"A"_s, u"B"_s}), Milliseconds(83'500)));

  // Until the other device answers, the player shows an idle player at zero.
  EXPECT_EQ(container->read(playerStateProvider).valueOrNone()->processing, ProcessingState::Idle);
  // tv's state then drives the player providers: song A, position 84000, duration 200000, a
  // sounding state, and the queue's shuffle and repeat.
  stateOfTv({{QStringLiteral("song"), songMap(song(u"A"_s))}, {QStringLiteral("playing"), true},
             {QStringLiteral("position_ms"), 84000}, {QStringLiteral("duration_ms"), 200000},
             {QStringLiteral("shuffle"), true}, {QStringLiteral("repeat"), QStringLiteral("all")}});
  EXPECT_EQ(currentId(), u"A"_s);
  EXPECT_EQ(*container->read(playerPositionProvider).valueOrNone(), Milliseconds(84000));
  EXPECT_EQ(*container->read(playerDurationProvider).valueOrNone(), Milliseconds(200000));
  EXPECT_TRUE(container->read(playerStateProvider).valueOrNone()->sounds());
  EXPECT_TRUE(queue()->state().shuffle);
  EXPECT_EQ(queue()->state().repeat, QueueRepeat::all);
  // The local player was left alone.
  EXPECT_FALSE(player->currentState.playing);
}

// With nothing playing there is nothing to hand over, so only a sync asking tv for its state goes
// out, and no play reaches the local player.
TEST_F(RemoteControl, MovingWhileNothingPlaysOnlyAsksForTheOthersState)
{
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  drainFromApp();
  EXPECT_EQ(sentCommands(), QStringList{QStringLiteral("tv sync")});
  EXPECT_TRUE(player->calls.filter(QStringLiteral("play")).isEmpty());
}

// Whether tv was playing when control comes back here.
struct ComingBack {
  const char* name;
  bool wasPlaying;
};

class RemoteComingBack : public RemoteFixture, public ::testing::WithParamInterface<ComingBack> {};

// Control ends while tv shows C at 30000 ms. tv is told to pause, the output returns here, and C
// is opened locally from its server address at that position.
TEST_P(RemoteComingBack, ContinuesHereAtTheMirroredPositionAsItWas)
{
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  stateOfTv({{QStringLiteral("song"), songMap(serverSong(u"C"_s))}, {QStringLiteral("playing"), GetParam().wasPlaying},
             {QStringLiteral("position_ms"), 30000}});
  finished(transfer->to(std::nullopt));
  drainFromApp();
  EXPECT_EQ(sentCommands().last(), QStringLiteral("tv pause"));
  EXPECT_EQ(output(), std::nullopt);
  EXPECT_EQ(currentId(), u"C"_s);
  // If tv was playing, C plays on here. If it was paused, C is opened once and stays paused, and
  // toggling play continues from there.
  if (GetParam().wasPlaying) {
    EXPECT_EQ(opens().last(), QStringLiteral("open %1/media/audio/C.ogg at 30000").arg(peer.baseUrl()));
    EXPECT_TRUE(player->currentState.playing);
  } else {
    // Loaded paused there, so the player shows that place; play goes on from it.
    EXPECT_EQ(opens(), QStringList{QStringLiteral("open %1/media/audio/C.ogg at 30000").arg(peer.baseUrl())});
    EXPECT_FALSE(player->currentState.playing);
    finished(current()->togglePlay());
    // Still one open: play goes on from the loaded place rather than opening C again.
    EXPECT_EQ(opens().size(), 1);
    EXPECT_TRUE(player->currentState.playing);
  }
}

INSTANTIATE_TEST_SUITE_P(Mirrors, RemoteComingBack,
                         ::testing::Values(ComingBack{"playing", true}, ComingBack{"paused", false}),
                         [](const auto& info) { return info.param.name; });

// Control that ends by itself leaves the other device's song shown; the local player still holds
// the song from before the hand-over, so play must load the shown one where that device was.
struct ControlEnd {
  // Ends control from the outside, in one of the ways listed in the instantiation below.
  const char* name;
  std::function<void(RemoteFixture&)> end;
};

class RemoteControlEnding : public RemoteFixture, public ::testing::WithParamInterface<ControlEnd> {};

// A plays here before the hand-over, and tv then plays C. Whatever way control ends, C must stay
// shown, and play must open C at 30000 ms rather than resume A.
TEST_P(RemoteControlEnding, PlayLoadsTheMirroredSongWhereTheOtherDeviceWas)
{
  finished(current()->playOrToggle(serverSong(u"A"_s)));
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  stateOfTv({{QStringLiteral("song"), songMap(serverSong(u"C"_s))}, {QStringLiteral("playing"), true},
             {QStringLiteral("position_ms"), 30000}});
  GetParam().end(*this);
  // Some endings, such as a dropped connection, are noticed asynchronously, so the test waits for
  // the output to clear.
  ASSERT_TRUE(runUntil([&] { return !output(); }));
  flushEvents();
  // A play arriving from tv already starts C, while other endings leave it paused; toggling only
  // when paused lets one expectation cover both.
  if (!player->currentState.playing)
    finished(current()->togglePlay());
  EXPECT_EQ(currentId(), u"C"_s);
  EXPECT_EQ(opens().last(), QStringLiteral("open %1/media/audio/C.ogg at 30000").arg(peer.baseUrl()));
  EXPECT_TRUE(player->currentState.playing);
}

// deviceGone and connectionDropped end control from the server side. A sync or play arriving from
// tv moves playback back here, which also ends control.
INSTANTIATE_TEST_SUITE_P(
    Ways, RemoteControlEnding,
    ::testing::Values(
        ControlEnd{"deviceGone",
                   [](RemoteFixture& app) {
                     app.fromServer({{QStringLiteral("type"), QStringLiteral("gone")}, {QStringLiteral("device"), RemoteFixture::tv}});
                   }},
        ControlEnd{"connectionDropped", [](RemoteFixture& app) { app.peer.channel.dropAll(); }},
        ControlEnd{"syncArrives", [](RemoteFixture& app) { app.command(QStringLiteral("sync")); }},
        ControlEnd{"playArrives",
                   [](RemoteFixture& app) {
                     app.command(QStringLiteral("play"), {{QStringLiteral("song"), songMap(app.serverSong(u"C"_s))}});
                   }}),
    [](const auto& info) { return info.param.name; });

// holdOpens keeps A's open pending across the transfer. Finishing it afterwards must not start A
// here, and advancing 5000 ms covers any retries. Only one command, a play of A, goes to tv.
TEST_F(RemoteControl, ASongStillOpeningIsHandedOverAndNothingStartsHere)
{
  queue()->setQueue(songs({u"A"_s, u"B"_s}));
  player->holdOpens = true;
  auto opening = start(current()->playOrToggle(song(u"A"_s)));
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  player->holdOpens = false;
  player->finishHeldOpen();
  ASSERT_TRUE(opening.finish());
  clock->advance(Milliseconds(5000));  // the play retries' time
  drainFromApp();
  ASSERT_EQ(sent(QStringLiteral("command")).size(), 1);
  EXPECT_EQ(sent(QStringLiteral("command")).first().value(QStringLiteral("action")).toString(), QStringLiteral("play"));
  EXPECT_EQ(sent(QStringLiteral("command")).first().value(QStringLiteral("data")).toObject().value(QStringLiteral("song")),
            songMap(song(u"A"_s)));
  EXPECT_FALSE(player->currentState.playing);
  EXPECT_EQ(player->calls.count(QStringLiteral("play")), 0);
}

// A song whose id is a number and a queue that is a number are both rejected. Control stays on tv,
// the player gets no calls, and each failure is logged once.
TEST_F(RemoteControl, AMalformedPlayLeavesControlAsItWas)
{
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  command(QStringLiteral("play"), {{QStringLiteral("song"), QJsonObject{{QStringLiteral("id"), 7}}}});
  command(QStringLiteral("play"), {{QStringLiteral("song"), songMap(song(u"A"_s))}, {QStringLiteral("queue"), 3}});
  EXPECT_EQ(output(), tv);
  EXPECT_TRUE(player->calls.isEmpty());
  EXPECT_EQ(log.lines.filter(QStringLiteral("Remote command play failed: ")).size(), 2);
}

// With car added, choosing car after tv sends tv a pause and car a play; commands[0] is the first
// play to tv. tv's mirrored state is cleared until car answers.
TEST_F(RemoteControl, ChoosingASecondDevicePausesTheFirstAndPlaysOnTheSecond)
{
  listDevices({me(), tv, QStringLiteral("car")});
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  stateOfTv({{QStringLiteral("song"), songMap(song(u"A"_s))}, {QStringLiteral("playing"), true}, {QStringLiteral("position_ms"), 1000}});
  finished(transfer->to(QStringLiteral("car")));
  drainFromApp();
  const QStringList commands = sentCommands();
  ASSERT_EQ(commands.size(), 3);
  EXPECT_EQ(commands[1], QStringLiteral("tv pause"));
  EXPECT_TRUE(commands[2].startsWith(QStringLiteral("car play ")));
  // The new device's state is awaited afresh.
  EXPECT_EQ(container->read(remotePlaybackProvider), std::nullopt);
}

// After tv reports A playing, each local player or queue operation must send exactly one command,
// in order. toggleShuffle sends true and cycleRepeat moves off to all. playOrToggle of the
// mirrored A becomes a toggle, and stopIfCurrent becomes a pause.
TEST_F(RemoteControl, EveryPlayerOperationBecomesACommandToTheControlledDevice)
{
  queue()->setQueue(songs({u"A"_s, u"B"_s}));
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  stateOfTv({{QStringLiteral("song"), songMap(song(u"A"_s))}, {QStringLiteral("playing"), true}});
  peer.channel.received.clear();
  auto playing = current();
  auto list = queue();
  finished(playing->togglePlay());
  finished(playing->seek(Milliseconds(12'345)));
  finished(playing->setVolume(0.25));
  finished(list->next());
  finished(list->previous());
  list->toggleShuffle();
  list->cycleRepeat();
  finished(playing->pause());
  finished(playing->playOrToggle(song(u"A"_s)));
  finished(playing->stopIfCurrent(u"A"_s));
  drainFromApp();
  EXPECT_EQ(sentCommands(), (QStringList{QStringLiteral("tv toggle"), QStringLiteral(R"(tv seek {"position_ms":12345})"),
                                         QStringLiteral(R"(tv volume {"value":0.25})"), QStringLiteral("tv next"),
                                         QStringLiteral("tv previous"), QStringLiteral(R"(tv shuffle {"value":true})"),
                                         QStringLiteral(R"(tv repeat {"value":"all"})"), QStringLiteral("tv pause"),
                                         QStringLiteral("tv toggle"), QStringLiteral("tv pause")}));
  // The local player never moved, and the local shuffle follows the choice.
  EXPECT_TRUE(player->calls.isEmpty());
  // The shuffle choice is kept in the local queue as well.
  EXPECT_TRUE(queue()->state().shuffle);
  EXPECT_EQ(currentId(), QString());
}

// During control, playing another song shows C as current at once and sends it with the B,C queue,
// with no position given. The local player gets no calls.
TEST_F(RemoteControl, PlayingAnotherSongShowsItAndSendsItWithTheQueue)
{
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  queue()->setQueue(songs({u"B"_s, u"C"_s}));
  finished(current()->playOrToggle(song(u"C"_s)));
  drainFromApp();
  EXPECT_EQ(currentId(), u"C"_s);
  const QJsonObject play = sent(QStringLiteral("command")).last();
  EXPECT_EQ(play.value(QStringLiteral("data")).toObject(), playCommandData(song(u"C"_s), songs({u"B"_s, u"C"_s})));
  EXPECT_TRUE(player->calls.isEmpty());
}

// Both a gone frame for tv and a dropped connection clear the output, and neither starts playback
// here.
TEST_F(RemoteControl, ControlEndsWithoutPlayingHereWhenTheDeviceGoesOrTheConnectionDrops)
{
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  fromServer({{QStringLiteral("type"), QStringLiteral("gone")}, {QStringLiteral("device"), tv}});
  EXPECT_EQ(output(), std::nullopt);

  finished(transfer->to(tv));
  peer.channel.dropAll();
  ASSERT_TRUE(runUntil([&] { return !output(); }));
  EXPECT_TRUE(player->calls.filter(QStringLiteral("play")).isEmpty());
}

// While controlling tv, incoming commands are ignored: the volume stays 1.0, the player gets no
// calls, and no state is sent.
TEST_F(RemoteControl, WhileControllingThisDeviceIgnoresCommandsAndPublishesNothing)
{
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  drainFromApp();  // what the handover itself sent has arrived
  peer.channel.received.clear();
  command(QStringLiteral("volume"), {{QStringLiteral("value"), 0.1}});
  command(QStringLiteral("toggle"));
  drainFromApp();
  EXPECT_TRUE(player->calls.isEmpty());
  EXPECT_EQ(player->currentVolume, 1.0);
  EXPECT_TRUE(sent(QStringLiteral("state")).isEmpty());
  EXPECT_EQ(output(), tv);
}

// The controlled device's user moves playback back here: waiting on each other, neither would
// play, so control ends and the command is carried out.
TEST_F(RemoteControl, PlaybackMovedHereWhileControllingEndsTheControlFirst)
{
  struct Case {
    const char* action;
    bool plays;
  };
  // play moves song A here and must play it; sync only asks for state and must leave this device
  // paused. Both end control and are answered with a state.
  for (const Case& moved : {Case{"play", true}, Case{"sync", false}}) {
    SCOPED_TRACE(moved.action);
    auto transfer = container->read(playbackTransferProvider);
    finished(transfer->to(tv));
    peer.channel.received.clear();
    QJsonObject data;
    if (moved.plays)
      data = {{QStringLiteral("song"), songMap(serverSong(u"A"_s))}};
    command(QString::fromLatin1(moved.action), data);
    waitForSent(QStringLiteral("state"), 1);
    EXPECT_EQ(output(), std::nullopt);
    EXPECT_EQ(player->currentState.playing, moved.plays);
    // Pausing resets for the next round, which hands over to tv again.
    finished(current()->pause());
  }
}

// States come every second: screens keep their selection and the queue sheet its rows.
TEST_F(RemoteControl, TheMirroredSongShuffleAndRepeatChangeHereOnlyWhenTheyChangeThere)
{
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  // Counts how many times each provider notifies.
  int shown = 0;
  int queued = 0;
  state::Consumer watching(*container);
  watching.watch(currentSongProvider, [&] { ++shown; });
  watching.watch(playQueueProvider, [&] { ++queued; });
  // Three states that differ only in position must notify the current song and the queue once
  // each.
  for (const int position : {1000, 2000, 3000}) {
    stateOfTv({{QStringLiteral("song"), songMap(song(u"A"_s))}, {QStringLiteral("playing"), true},
               {QStringLiteral("position_ms"), position}, {QStringLiteral("shuffle"), true}});
  }
  EXPECT_EQ(shown, 1) << "a state a second must not reselect the same song";
  EXPECT_EQ(queued, 1);
  EXPECT_TRUE(queue()->state().shuffle);
  // A changed song name and a changed repeat count as changes, so each provider notifies exactly
  // once more.
  SongModel renamed = song(u"A"_s);
  renamed.songName = u"A (live)"_s;
  stateOfTv({{QStringLiteral("song"), songMap(renamed)}, {QStringLiteral("playing"), true},
             {QStringLiteral("shuffle"), true}, {QStringLiteral("repeat"), QStringLiteral("one")}});
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(container->read(currentSongProvider)->songName, u"A (live)"_s);
  EXPECT_EQ(queued, 2);
  EXPECT_EQ(queue()->state().repeat, QueueRepeat::one);
}

// A is played during control, before tv reports anything, and stays in the history. Toggling the
// mirrored B is sent as a toggle and must not add B.
TEST_F(RemoteControl, TogglingTheMirroredSongAddsNothingToTheHistory)
{
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  finished(current()->playOrToggle(song(u"A"_s)));
  stateOfTv({{QStringLiteral("song"), songMap(song(u"B"_s))}, {QStringLiteral("playing"), true}});
  finished(current()->playOrToggle(song(u"B"_s)));
  drainFromApp();
  EXPECT_EQ(sentCommands().last(), QStringLiteral("tv toggle"));
  EXPECT_EQ(idsOf(container->read(recentlyPlayedProvider)), QStringList{u"A"_s});
}

// The volume keys step from tv's reported 0.3, not from the local 1.0: one step up sends 0.4, and
// the local volume stays untouched.
TEST_F(RemoteControl, VolumeKeysStepFromTheControlledDevicesVolume)
{
  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tv));
  stateOfTv({{QStringLiteral("song"), songMap(song(u"A"_s))}, {QStringLiteral("playing"), true}, {QStringLiteral("volume"), 0.3}});
  PlayerKeysViewModel keys;
  keys.attach(*container);
  peer.channel.received.clear();
  keys.volumeStepBy(1);
  drainFromApp();
  EXPECT_EQ(sentCommands(), QStringList{QStringLiteral(R"(tv volume {"value":0.4})")});
  EXPECT_EQ(player->currentVolume, 1.0);
}

// ---- What the sheets show.

struct RemoteScreens : RemoteFixture, ScreenMessages {};

// Pairs a platform with the icon the sheet must show; an empty platform gives devices_other.
struct PlatformIcon {
  const char* platform;
  const char* icon;
};

// The first row is This device, subtitled with the host name and selected because the output is
// here. Each other device gets its platform's icon: android and ios a smartphone, windows and
// macos a laptop, web public, and no platform devices_other.
TEST_F(RemoteScreens, TheSoundSheetListsThisDeviceThenTheOthersWithTheirIcons)
{
  const std::vector<PlatformIcon> icons{{"android", "smartphone"}, {"ios", "smartphone"}, {"windows", "laptop"},
                                        {"macos", "laptop"},       {"web", "public"},       {"", "devices_other"}};
  // Each id joins icon and platform, so every listed device stays distinct.
  QJsonArray devices{QJsonObject{{QStringLiteral("id"), me()}}};
  for (const PlatformIcon& entry : icons)
    devices.append(QJsonObject{{QStringLiteral("id"), QString::fromUtf8(entry.icon) + QString::fromUtf8(entry.platform)},
                               {QStringLiteral("name"), QStringLiteral("Device")},
                               {QStringLiteral("platform"), QString::fromUtf8(entry.platform)}});
  // Sent with fromServer rather than listDevices, which builds its own names and platforms.
  fromServer({{QStringLiteral("type"), QStringLiteral("devices")}, {QStringLiteral("devices"), devices}});
  auto sheet = attachScreen<SoundSheetModel>(*container);
  const QVariantList rows = sheet->devices();
  ASSERT_EQ(rows.size(), qsizetype(icons.size() + 1));
  EXPECT_EQ(rows[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("This device"));
  EXPECT_EQ(rows[0].toMap().value(QStringLiteral("subtitle")).toString(), hostName->name());
  EXPECT_TRUE(rows[0].toMap().value(QStringLiteral("selected")).toBool());
  for (size_t i = 0; i < icons.size(); ++i) {
    const QVariantMap row = rows[qsizetype(i) + 1].toMap();
    EXPECT_EQ(row.value(QStringLiteral("icon")).toString(), QString::fromUtf8(icons[i].icon)) << icons[i].platform;
    EXPECT_EQ(row.value(QStringLiteral("subtitle")).toString(), QStringLiteral("Control this device"));
  }
  EXPECT_EQ(sheet->devicesNote(), QString());
  EXPECT_TRUE(sheet->playsHere());
}

TEST_F(RemoteScreens, TheSheetsNoteAndThePlayerLineFollowTheConnectionAndTheOutput)
{
  auto sheet = attachScreen<SoundSheetModel>(*container);
  auto view = attachScreen<PlayerViewModel>(*container);
  EXPECT_EQ(view->deviceName(), QString());
  // playOn changes the output asynchronously, hence the wait. Until a state arrives the volume
  // shows as full, then it follows tv's 0.4.
  sheet->playOn(tv);
  ASSERT_TRUE(runUntil([&] { return output() == tv; }));
  EXPECT_EQ(view->deviceName(), QStringLiteral("Living room TV"));
  EXPECT_FALSE(sheet->playsHere());
  EXPECT_TRUE(sheet->devices()[1].toMap().value(QStringLiteral("selected")).toBool());
  // Without a state yet, the volume shows as full; then it follows the other device.
  EXPECT_EQ(sheet->volume(), 1.0);
  stateOfTv({{QStringLiteral("volume"), 0.4}});
  EXPECT_DOUBLE_EQ(sheet->volume(), 0.4);

  // With tv gone from the list, the note says no other device is signed in and the player line
  // names no device. A dropped connection then switches to the not-connected note.
  listDevices({me()});
  EXPECT_EQ(sheet->devicesNote(), QStringLiteral("No other device is signed in. Open the app on another device with the "
                                                 "same account to play there."));
  EXPECT_EQ(view->deviceName(), QString());
  peer.channel.dropAll();
  ASSERT_TRUE(runUntil([&] { return !connectionState().connected; }));
  EXPECT_EQ(sheet->devicesNote(), QStringLiteral("Not connected to the server, other devices are not available."));
}

}  // namespace
