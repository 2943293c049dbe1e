// A listener's journey through the songs screens against the reference server: search, play,
// favourite on and off, edit, share and stop sharing, delete. The player is the fake one.
#include "features/library/viewmodel/song_menu.h"
#include "features/library/viewmodel/songs_screen_view_model.h"

#include "features/player/viewmodel/current_song.h"

#include "support/demo_account_fixture.h"
#include "support/song_ids.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using SongJourney = DemoAccountFixture;

TEST_F(SongJourney, SearchPlayFavouriteEditShareAndDelete)
{
  auto home = screen<HomeViewModel>();
  ASSERT_TRUE(runUntil([&] { return home->homeLayout(); }));
  // The demo account's library is expected to hold eight songs.
  EXPECT_EQ(home->songs()->count(), 8);

  home->submitSearch(QStringLiteral("lantern"));
  // The search for "lantern" is expected to match three songs, with "Lantern Waltz" first.
  ASSERT_TRUE(runUntil([&] { return songNames(home->songs()->songs()).size() == 3; }));
  EXPECT_EQ(songNames(home->songs()->songs()).first(), QStringLiteral("Lantern Waltz"));

  home->playSong(0);
  ASSERT_TRUE(runUntil([&] { return container->read(currentSongProvider).has_value(); }));
  const SongModel lantern = *container->read(currentSongProvider);
  // The fake player records calls as "open <url> ...", and song audio is served under
  // /media/audio/.
  EXPECT_TRUE(player->calls.first().startsWith(QStringLiteral("open ") + server.baseUrl() + QStringLiteral("/media/audio/")));

  // Favourite on, then off: the library follows.
  auto library = screen<LibraryViewModel>();
  ASSERT_TRUE(runUntil([&] { return library->listState() == QStringLiteral("data"); }));
  // The library lists favourites only, so it starts empty.
  EXPECT_EQ(library->songs()->count(), 0);
  home->toggleFavorite(0);
  ASSERT_TRUE(runUntil([&] { return songNames(library->songs()->songs()) == QStringList{QStringLiteral("Lantern Waltz")}; }));
  library->toggleFavorite(0);
  // No wait is needed here: the library drops the song immediately.
  EXPECT_EQ(library->songs()->count(), 0) << "it leaves the library at once";

  // The owner edits, shares and stops sharing, then deletes.
  auto menu = screen<SongMenuViewModel>();
  menu->setSong(QVariant::fromValue(lantern));
  // Only the fields named in the map are changed.
  menu->saveChanges({{QStringLiteral("artist"), QStringLiteral("The Lamplighters")}});
  ASSERT_TRUE(says(QStringLiteral("Song updated")));
  // The song that is currently playing picks up the edit.
  EXPECT_EQ(container->read(currentSongProvider)->artist, QStringLiteral("The Lamplighters"));
  ASSERT_TRUE(runUntil([&] { return home->songs()->count() > 0 && home->songs()->songs().first().artist == QStringLiteral("The Lamplighters"); }));

  menu->share();
  ASSERT_TRUE(says(QStringLiteral("Link copied. Anyone with it can listen.")));
  EXPECT_TRUE(clipboard->text.startsWith(server.baseUrl() + QStringLiteral("/s/"))) << clipboard->text.toStdString();
  menu->stopSharing();
  ASSERT_TRUE(says(QStringLiteral("The link no longer works")));

  menu->remove();
  ASSERT_TRUE(says(QStringLiteral("Song deleted")));
  EXPECT_FALSE(container->read(currentSongProvider).has_value()) << "the playing song stopped";
  // The home list still shows the "lantern" search, so two of its three results remain.
  ASSERT_TRUE(runUntil([&] { return home->songs()->count() == 2; }));
  EXPECT_FALSE(songNames(home->songs()->songs()).contains(QStringLiteral("Lantern Waltz")));
}

}  // namespace
