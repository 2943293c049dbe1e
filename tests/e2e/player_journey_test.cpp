// A listener's journey through the player against the reference server, with the real player
// (the sound goes to the test run's null sink): play from the list, seek with the bar, stop at the
// end of the song with the sleep timer, skip with the keys, change volume and speed, replay from
// the queue. Every wait ends as soon as the player has done its part.
#include "mpv_audio_player.h"

#include "features/auth/repositories/auth_remote_repository.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/library/viewmodel/songs_screen_view_model.h"
#include "features/player/viewmodel/player_keys_view_model.h"
#include "features/player/viewmodel/player_screen_view_model.h"
#include "features/player/viewmodel/player_view_model.h"
#include "features/player/viewmodel/queue_sheet_model.h"
#include "features/player/viewmodel/sleep_timer_sheet_model.h"
#include "features/remote/viewmodel/sound_sheet_model.h"

#include "demo/demo_seeder.h"

#include "support/account_fixture.h"
#include "support/server_thread.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

constexpr int playerWaitMs = 30000;

struct PlayerJourney : AccountFixture {
  std::shared_ptr<MpvAudioPlayer> realPlayer = std::make_shared<MpvAudioPlayer>();
  ServerThread server;

  void SetUp() override
  {
    DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + server.baseUrl());
    AuthRemoteRepository accounts(*clock);
    const auto demo = finished(accounts.login(server::demoEmail, QStringLiteral("demo-password")));
    ASSERT_TRUE(demo.isSuccess());
    keyStore.values.insert(AuthLocalRepository::tokenKey, demo.value().token);
    audioPlayer = realPlayer;
    startApp();
    ASSERT_TRUE(runUntil([&] { return container->read(currentUserProvider).hasData(); }));
  }

  template <class Model>
  std::unique_ptr<Model> open()
  {
    auto model = std::make_unique<Model>();
    model->attach(*container);
    return model;
  }
};

TEST_F(PlayerJourney, PlaySeekSleepSkipAndReplay)
{
  auto home = open<HomeViewModel>();
  ASSERT_TRUE(runUntil([&] { return home->songs()->count() >= 2; }));
  const QList<SongModel> listed = home->songs()->songs();

  home->playSong(0);
  auto screen = open<PlayerScreenViewModel>();
  screen->setSong(home->songAt(0));
  auto player = open<PlayerViewModel>();
  player->setSong(screen->song());
  ASSERT_TRUE(runUntil([&] { return player->playing() && player->durationMs() > 0; }, playerWaitMs));
  EXPECT_TRUE(player->isCurrent());

  // The bar seeks where the drag ends, close to the end so the song finishes soon.
  const double nearTheEnd = player->durationMs() - 1500;
  player->drag(nearTheEnd);
  player->endDrag(nearTheEnd);
  ASSERT_TRUE(runUntil([&] { return std::abs(player->seekValue() - nearTheEnd) < 1000; }, playerWaitMs));

  auto sleepTimer = open<SleepTimerSheetModel>();
  sleepTimer->startAfterSong();
  ASSERT_TRUE(runUntil([&] { return !sleepTimer->isOn(); }, playerWaitMs)) << "the song's end spends the timer";
  EXPECT_FALSE(player->playing()) << "and playback stops there";
  EXPECT_EQ(screen->songId(), listed[0].id) << "without moving on";

  // The keys: play again, then on to the next song; the screen follows it.
  auto keys = open<PlayerKeysViewModel>();
  keys->next();
  ASSERT_TRUE(runUntil([&] { return screen->songId() == listed[1].id; }, playerWaitMs));
  auto next = open<PlayerViewModel>();
  next->setSong(screen->song());
  ASSERT_TRUE(runUntil([&] { return next->playing(); }, playerWaitMs));

  auto sound = open<SoundSheetModel>();
  sound->dragVolume(0.3);
  sound->endVolumeDrag();
  sound->setSpeed(1.25);
  ASSERT_TRUE(runUntil([&] { return realPlayer->volume() == 0.3 && realPlayer->speed() == 1.25; }, playerWaitMs));

  auto queue = open<QueueSheetModel>();
  ASSERT_EQ(queue->songs()->count(), listed.size());
  queue->playAt(0);
  ASSERT_TRUE(runUntil([&] { return screen->songId() == listed[0].id && player->playing(); }, playerWaitMs));
  EXPECT_LT(player->seekValue(), 5000) << "a replayed song starts from its beginning";
}

}  // namespace
