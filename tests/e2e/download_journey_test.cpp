// Saving songs for offline listening against the reference server: one song from its menu, a
// whole playlist, then the server goes away and the saved songs still play, from the disk.
#include "features/downloads/viewmodel/downloads.h"
#include "features/downloads/viewmodel/downloads_screen_view_model.h"
#include "features/library/viewmodel/song_menu.h"
#include "features/library/viewmodel/songs_screen_view_model.h"
#include "features/playlists/viewmodel/playlist_detail_view_model.h"

#include "support/demo_account_fixture.h"
#include "support/http_probe.h"

#include <QFileInfo>

using namespace orvane;
using namespace orvane::testing;

namespace {

using DownloadJourney = DemoAccountFixture;

TEST_F(DownloadJourney, ASongAndAPlaylistAreSavedAndPlayWithoutTheServer)
{
  auto home = screen<HomeViewModel>();
  // The demo account is expected to list at least three songs.
  ASSERT_TRUE(runUntil([&] { return home->songs()->count() >= 3; }));
  const QList<SongModel> songs = home->songs()->songs().mid(0, 3);

  auto menu = screen<SongMenuViewModel>();
  menu->setSong(QVariant::fromValue(songs[0]));
  menu->download();
  ASSERT_TRUE(says(QStringLiteral("Saved on this device")));

  // A playlist of the three, made on the server.
  const QString token = *container->read(authLocalRepositoryProvider)->token();
  HttpProbe api(server.baseUrl());
  const QString playlistId =
      api.postJson(QStringLiteral("/playlists"), {{QStringLiteral("name"), QStringLiteral("Offline")}}, token).json().value(QStringLiteral("id")).toString();
  for (const SongModel& song : songs)
    ASSERT_EQ(api.send("PUT", QStringLiteral("/playlists/%1/songs/%2").arg(playlistId, song.id), {}, token).status / 100, 2);
  auto playlist = screen<PlaylistDetailViewModel>();
  playlist->setPlaylistId(playlistId);
  ASSERT_TRUE(runUntil([&] { return playlist->songs()->count() == 3; }));
  playlist->downloadPlaylist();
  // The song already saved from its menu is not counted again, so only two of the three are
  // reported.
  ASSERT_TRUE(says(QStringLiteral("Saved 2 songs on this device."))) << messages.join(u'|').toStdString();

  auto downloads = screen<DownloadsScreenViewModel>();
  ASSERT_EQ(downloads->saved().size(), 3);
  EXPECT_EQ(downloads->summary().left(8), QStringLiteral("3 songs "));

  // Destroying the app stops the server; from here on, playing has to come from the disk.
  server.app.reset();  // the server is gone
  downloads->play(0);
  ASSERT_TRUE(runUntil([&] { return !player->calls.isEmpty(); }));
  // Player calls read "open <url> ...", so the second space-separated word is the opened URL.
  const QString opened = player->calls.first().section(u' ', 1, 1);
  EXPECT_TRUE(opened.startsWith(QStringLiteral("file://"))) << opened.toStdString();
  // A saved file larger than 1000 bytes shows that real audio was written to disk.
  EXPECT_GT(QFileInfo(QUrl(opened).toLocalFile()).size(), 1000);

  downloads->remove(downloads->saved().value(0).value(QStringLiteral("songId")).toString());
  EXPECT_EQ(downloads->saved().size(), 2);
  downloads->removeAll();
  EXPECT_TRUE(downloads->isEmpty());
  // Removing every song also removes the folder's remaining entries.
  EXPECT_TRUE(QDir(downloadsFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
      << "the user's folder went with its files";
}

}  // namespace
