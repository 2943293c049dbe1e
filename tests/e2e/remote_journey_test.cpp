// Two devices of one account against the reference server: one controls the other, playback
// moves between them, and both find each other again after the server restarts.
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/player/viewmodel/player_streams.h"
#include "features/remote/viewmodel/playback_transfer.h"
#include "features/remote/viewmodel/remote_connection.h"
#include "features/remote/viewmodel/remote_output.h"
#include "features/remote/viewmodel/remote_receiver.h"
#include "features/remote/viewmodel/sound_sheet_model.h"
#include "features/songs/viewmodel/song_list.h"

#include "support/demo_account_fixture.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// This fixture's app is the laptop; a second app of the same account is the TV.
class RemoteJourney : public DemoAccountFixture {
protected:
  // The second device: a separate app under test with its own clock, key store, player and
  // container.
  AppUnderTest tv;
  // Holds the watchers that keep each app's providers alive; released in TearDown before the TV
  // app stops.
  std::vector<std::unique_ptr<state::Consumer>> shells;
  QList<SongModel> songs;

  void SetUp() override
  {
    // The base setup runs first; it starts the server and the laptop app, whose token is already
    // stored.
    DemoAccountFixture::SetUp();
    // The TV signs in on its own clock and gets its own token, so the server sees two sessions of
    // one account.
    AuthRemoteRepository accounts(*tv.clock);
    const auto second = finished(accounts.login(server::demoEmail, QStringLiteral("demo-password")));
    ASSERT_TRUE(second.isSuccess());
    tv.keyStore.values.insert(AuthLocalRepository::tokenKey, second.value().token);
    // This host name is the title the laptop shows for the TV in its device list.
    tv.hostName->value = QStringLiteral("Living room TV");
    tv.startApp();
    for (state::Container* app : {container.get(), tv.container.get()}) {
      // As the shell does when the main screens show.
      auto shell = std::make_unique<state::Consumer>(*app);
      // The empty callbacks only keep the providers watched, so they stay alive as they do on
      // screen.
      shell->watch(playQueueProvider, [] {});
      shell->watch(remoteReceiverProvider, [] {});
      shells.push_back(std::move(shell));
    }
    ASSERT_TRUE(bothSeeEachOther());
    const SongListKey all;
    shells.front()->watch(songListProvider(all), [] {});
    ASSERT_TRUE(runUntil([&] { return container->read(songListProvider(all)).hasData(); }));
    // Takes the first three songs, which are used as the queue in every test.
    songs = container->read(songListProvider(all)).valueOrNone()->items.mid(0, 3);
    ASSERT_EQ(songs.size(), 3);
  }
  void TearDown() override
  {
    // The watchers go first, so no consumer outlives the TV container.
    shells.clear();
    tv.stopApp();
    DemoAccountFixture::TearDown();
  }

  static RemoteConnectionState channelOf(AppUnderTest& app) { return app.container->read(remoteConnectionProvider); }
  bool bothSeeEachOther()
  {
    return runUntil([&] {
      // Each app has to be connected and list exactly one other device.
      return channelOf(*this).connected && channelOf(tv).connected && channelOf(*this).others().size() == 1 &&
             channelOf(tv).others().size() == 1;
    });
  }
  QString tvId() { return channelOf(tv).deviceId; }
  // The laptop's picture of playback on the remote device; empty until that device answers.
  std::optional<RemotePlaybackState> mirror() { return container->read(remotePlaybackProvider); }
  std::optional<SongModel> playingOnTv() { return tv.container->read(currentSongProvider); }
};

TEST_F(RemoteJourney, TheLaptopPlaysOnTheTvAndFollowsWhatItDoes)
{
  auto sheet = screen<SoundSheetModel>();
  const QVariantList rows = sheet->devices();
  // Row 0 is expected to be the laptop itself and row 1 the TV.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Living room TV"));
  sheet->playOn(tvId());
  // Nothing played anywhere: the TV only answers with its state.
  ASSERT_TRUE(runUntil([&] { return mirror().has_value(); }));
  EXPECT_FALSE(mirror()->song);

  auto queue = container->readHolder(playQueueProvider);
  auto current = container->readHolder(currentSongProvider);
  queue->setQueue(songs);
  finished(current->playOrToggle(songs[0]));
  // Both the TV's player and the laptop's mirror have to report playing.
  ASSERT_TRUE(runUntil([&] { return tv.player->currentState.playing && mirror() && mirror()->playing; }));
  EXPECT_EQ(playingOnTv()->id, songs[0].id);
  EXPECT_EQ(tv.player->calls.filter(QStringLiteral("open ")).last(), QStringLiteral("open %1 at 0").arg(songs[0].songUrl));
  EXPECT_TRUE(player->calls.isEmpty()) << "the laptop's own player stays silent";

  finished(current->pause());
  ASSERT_TRUE(runUntil([&] { return !tv.player->currentState.playing && !mirror()->playing; }));
  // The laptop's player state follows the TV's pause.
  EXPECT_FALSE(container->read(playerStateProvider).valueOrNone()->playing);

  finished(current->seek(Milliseconds(30'000)));
  ASSERT_TRUE(runUntil([&] { return mirror()->positionMs == 30'000; }));
  EXPECT_EQ(tv.player->currentPosition, Milliseconds(30'000));
  // The laptop's position provider reports the TV's position, not the laptop's own player.
  EXPECT_EQ(*container->read(playerPositionProvider).valueOrNone(), Milliseconds(30'000));

  finished(queue->next());
  ASSERT_TRUE(runUntil([&] { return mirror()->song && mirror()->song->id == songs[1].id; }));
  EXPECT_EQ(playingOnTv()->id, songs[1].id);
  // The laptop's screens show the TV's song.
  EXPECT_EQ(container->read(currentSongProvider)->id, songs[1].id);
}

TEST_F(RemoteJourney, PlaybackMovesToTheTvAndBackWithSongQueueAndPosition)
{
  auto queue = container->readHolder(playQueueProvider);
  auto current = container->readHolder(currentSongProvider);
  queue->setQueue(songs);
  finished(current->playOrToggle(songs[1]));
  // The position is set on the laptop's fake player so that the transfer can carry it over.
  player->currentPosition = Milliseconds(42'000);

  auto transfer = container->read(playbackTransferProvider);
  finished(transfer->to(tvId()));
  // Handing playback over stops the laptop's own player at once.
  EXPECT_FALSE(player->currentState.playing);
  ASSERT_TRUE(runUntil([&] { return tv.player->currentState.playing && mirror() && mirror()->playing; }));
  EXPECT_EQ(playingOnTv()->id, songs[1].id);
  EXPECT_EQ(tv.player->currentPosition, Milliseconds(42'000));
  QStringList tvQueue;
  for (const SongModel& song : tv.container->read(playQueueProvider).songs)
    tvQueue << song.id;
  // The whole queue moves with playback, not just the current song.
  EXPECT_EQ(tvQueue, (QStringList{songs[0].id, songs[1].id, songs[2].id}));

  // The TV plays on a little; the laptop takes it back where the TV is.
  tv.player->currentPosition = Milliseconds(47'000);
  // The fake player does not report position changes by itself, so a signal is raised to make the
  // TV send its state.
  Q_EMIT tv.player->durationChanged();  // any change makes the TV publish
  ASSERT_TRUE(runUntil([&] { return mirror()->positionMs == 47'000; }));
  // nullopt brings playback back to this device.
  finished(transfer->to(std::nullopt));
  ASSERT_TRUE(runUntil([&] { return !tv.player->currentState.playing; }));
  EXPECT_TRUE(player->currentState.playing);
  // The laptop reopens the song at 47000 ms, where the TV had got to.
  EXPECT_EQ(player->calls.filter(QStringLiteral("open ")).last(), QStringLiteral("open %1 at 47000").arg(songs[1].songUrl));
  EXPECT_EQ(container->read(remoteOutputProvider), std::nullopt);
}

TEST_F(RemoteJourney, AfterAServerRestartBothDevicesReconnectOnceAndListEachOther)
{
  server.restart();
  // The drop is seen on both; retries run on each app's clock.
  ASSERT_TRUE(runUntil([&] { return !channelOf(*this).connected && !channelOf(tv).connected; }));
  EXPECT_TRUE(channelOf(*this).devices.isEmpty());
  // retryDelay(0) is the wait before the first retry; advancing both clocks lets each app retry
  // exactly once.
  clock->advance(RemoteConnection::retryDelay(0));
  tv.clock->advance(RemoteConnection::retryDelay(0));
  ASSERT_TRUE(bothSeeEachOther());
  // The server lists exactly two devices, so neither reconnect left a duplicate behind.
  const auto listed = server.app->devices().devicesOf(container->read(currentUserProvider).valueOrNone()->value().id);
  EXPECT_EQ(listed.size(), 2);
  EXPECT_EQ(channelOf(*this).devices.size(), 2);
}

}  // namespace
