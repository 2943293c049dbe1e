// A listener's journey through playlists against the reference server: create one, add three
// songs, play it and shuffle it, rename it, share and stop sharing, take a song out, delete it.
// The player is the fake one.
#include "features/playlists/viewmodel/add_to_playlist_view_model.h"
#include "features/playlists/viewmodel/playlist_detail_view_model.h"
#include "features/playlists/viewmodel/playlists.h"
#include "features/playlists/viewmodel/playlists_screen_view_model.h"
#include "features/library/viewmodel/songs_screen_view_model.h"

#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"

#include "core/router/app_router_provider.h"

#include "support/demo_account_fixture.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using PlaylistJourney = DemoAccountFixture;

TEST_F(PlaylistJourney, CreateFillPlayShuffleRenameShareTrimAndDelete)
{
  auto home = screen<HomeViewModel>();
  ASSERT_TRUE(runUntil([&] { return home->songs()->count() >= 3; }));
  const QList<SongModel> songs = home->songs()->songs().mid(0, 3);

  auto playlists = screen<PlaylistsScreenViewModel>();
  // The demo account starts with no playlists, which the count below relies on.
  ASSERT_TRUE(runUntil([&] { return playlists->listState() == QStringLiteral("data"); }));
  EXPECT_EQ(playlists->playlists()->count(), 0);
  playlists->create(QStringLiteral("Road trip"));
  auto router = container->read(appRouterProvider);
  // Creating a playlist opens its detail route.
  ASSERT_TRUE(runUntil([&] { return router->location().startsWith(QStringLiteral("/playlists/")); })) << "the new one opens";
  // The id is whatever follows the prefix: "/playlists/abc" gives "abc".
  const QString playlistId = router->location().mid(QStringLiteral("/playlists/").size());

  // Three songs through the add sheet of the song menu.
  for (const SongModel& song : songs) {
    auto sheet = screen<AddToPlaylistViewModel>();
    sheet->setSong(QVariant::fromValue(song));
    // The sheet lists the single playlist created above, at index 0.
    ASSERT_TRUE(runUntil([&] { return sheet->playlists()->count() == 1; }));
    sheet->add(0);
    ASSERT_TRUE(says(QStringLiteral("Added to \"Road trip\"")));
    // Clearing the messages makes the next says() wait for a new message rather than match this
    // one.
    messages.clear();
  }

  auto detail = screen<PlaylistDetailViewModel>();
  detail->setPlaylistId(playlistId);
  ASSERT_TRUE(runUntil([&] { return detail->songs()->count() == 3; }));
  EXPECT_EQ(detail->songCountText(), QStringLiteral("3 songs"));
  // The detail keeps the songs in the order they were added.
  EXPECT_EQ(songNames(detail->songs()->songs()), (QStringList{songs[0].songName, songs[1].songName, songs[2].songName})) << "in the order added";
  EXPECT_EQ(detail->covers().size(), 3);

  detail->playAll();
  ASSERT_TRUE(runUntil([&] { return detail->currentId() == songs[0].id; }));
  // Playing the whole playlist puts all three songs into the play queue.
  EXPECT_EQ(container->read(playQueueProvider).songs.size(), 3) << "the playlist is the queue";
  detail->shuffle();
  ASSERT_TRUE(runUntil([&] { return container->read(playQueueProvider).shuffle; }));

  detail->rename(QStringLiteral("Night drive"));
  ASSERT_TRUE(runUntil([&] { return detail->title() == QStringLiteral("Night drive"); }));
  // The playlists screen picks up the new name without being reopened.
  ASSERT_TRUE(runUntil([&] {
    return playlists->playlists()->count() == 1 && playlists->playlists()->playlists().first().name == QStringLiteral("Night drive");
  }));

  detail->share();
  ASSERT_TRUE(says(QStringLiteral("Link copied. Anyone with it can listen.")));
  // Share links are the server's base URL followed by /p/.
  EXPECT_TRUE(clipboard->text.startsWith(server.baseUrl() + QStringLiteral("/p/"))) << clipboard->text.toStdString();
  ASSERT_TRUE(runUntil([&] { return detail->isShared(); }));
  detail->stopSharing();
  ASSERT_TRUE(says(QStringLiteral("The link no longer works")));
  ASSERT_TRUE(runUntil([&] { return !detail->isShared(); }));

  // Takes out the middle song, so the first and the third remain.
  detail->removeSong(detail->songs()->songs().at(1).id);
  ASSERT_TRUE(runUntil([&] { return detail->songs()->count() == 2; }));
  EXPECT_EQ(songNames(detail->songs()->songs()), (QStringList{songs[0].songName, songs[2].songName}));

  detail->remove();
  // Deleting the playlist closes its screen and returns to the list.
  ASSERT_TRUE(runUntil([&] { return router->location() == QStringLiteral("/playlists"); })) << "the screen closes";
  ASSERT_TRUE(runUntil([&] { return playlists->playlists()->count() == 0; }));
}

}  // namespace
