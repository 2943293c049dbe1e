// A server that does not answer: libmpv waits for it on its own threads, the window's thread does not,
// and the current song gives up after its time limit (virtual time) with its message.
#include "mpv_audio_player.h"

#include "features/player/viewmodel/audio_player_provider.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/remote/repositories/remote_local_repository.h"
#include "features/songs/repositories/songs_local_repository.h"
#include "shell/feature_seams.h"

#include "support/event_loop.h"
#include "support/fakes/fake_preferences.h"
#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/server_thread.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

TEST(StalledServer, AnOpenThatIsNeverAnsweredFailsAtTheTimeLimit)
{
  // Declared first so it goes last: the server closing its connections ends the player's wait.
  auto player = std::make_shared<MpvAudioPlayer>();
  // Every media request waits a minute before its answer.
  ServerThread server(false, {QStringLiteral("GET /media/audio/.*:delay=60000")});
  auto clock = std::make_shared<VirtualClock>();
  // Nobody signs in: the device channel stays closed.
  FakePreferences preferences;
  state::Container container(withFeatureSeams(
      {state::overrideWith(audioPlayerProvider, std::shared_ptr<AudioPlayer>(player)),
       state::overrideWith(state::clockProvider, std::shared_ptr<Clock>(clock)),
       state::overrideWith(remoteLocalRepositoryProvider, std::make_shared<RemoteLocalRepository>(preferences)),
       state::overrideWith(songsLocalRepositoryProvider, std::make_shared<SongsLocalRepository>(preferences))}));
  container.read(playQueueProvider);

  SongModel song;
  song.id = QStringLiteral("slow");
  song.songUrl = server.baseUrl() + QStringLiteral("/media/audio/0123456789abcdef0123456789abcdef.ogg");
  auto starting = start(container.readHolder(currentSongProvider)->playOrToggle(song));
  // The window's thread stays free while the player's thread waits for the server.
  flushEvents();
  EXPECT_FALSE(starting.done());

  clock->advance(CurrentSong::openTimeLimit);
  ASSERT_TRUE(starting.finish());
  try {
    starting.take();
    ADD_FAILURE() << "the open should have failed";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(QString::fromUtf8(error.what()), CurrentSong::tooSlowToLoad);
  }
  EXPECT_FALSE(container.read(currentSongProvider).has_value());
}

}  // namespace
