// Paging through the reference server's demo songs with the real song lists.
#include "features/songs/repositories/songs_repository.h"
#include "features/songs/viewmodel/song_list.h"

#include "features/auth/repositories/auth_remote_repository.h"

#include "demo/demo_seeder.h"

#include "support/account_fixture.h"
#include "support/demo_server.h"

#include <QSet>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Each test logs in as the demo account in SetUp and starts the app already signed in, against one
// server shared by the whole suite.
struct SongPaging : AccountFixture {
  // Made once in SetUpTestSuite and reset in TearDownTestSuite, so every test in the suite talks
  // to the same server instance.
  static inline std::unique_ptr<DemoServer> server;
  // Keeps the song list providers watched while a test reads them.
  std::unique_ptr<state::Consumer> screen;

  static void SetUpTestSuite() { server = std::make_unique<DemoServer>(); }
  static void TearDownTestSuite() { server.reset(); }

  void SetUp() override
  {
    // Set before the login and startApp, so both reach the suite's server.
    DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + server->baseUrl());
    AuthRemoteRepository accounts(*clock);
    // Logs in over the network and stores the token under the key the app reads, so startApp
    // begins signed in.
    const auto demo = finished(accounts.login(server::demoEmail, QStringLiteral("demo-password")));
    ASSERT_TRUE(demo.isSuccess());
    keyStore.values.insert(AuthLocalRepository::tokenKey, demo.value().token);
    startApp();
    screen = std::make_unique<state::Consumer>(*container);
  }
  void TearDown() override
  {
    // Released before the fixture's own TearDown, while the container it watches still exists.
    screen.reset();
    AccountFixture::TearDown();
  }

  // Loads every page of the list, as scrolling to its end would.
  QStringList allNames(const SongListKey& key)
  {
    // A watcher is registered first so the list has a consumer while its pages load; its callback
    // does nothing.
    screen->watch(songListProvider(key), [] {});
    EXPECT_TRUE(runUntil([&] { return container->read(songListProvider(key)).hasData(); }));
    // At most 20 more pages, so a cursor that never runs out ends the loop instead of hanging;
    // each loadMore is awaited before the cursor is read again.
    for (int page = 0; page < 20 && container->read(songListProvider(key)).valueOrNone()->nextCursor; ++page)
      finished(container->readHolder(songListProvider(key))->loadMore());
    QStringList names;
    for (const SongModel& song : container->read(songListProvider(key)).valueOrNone()->items)
      names << song.songName;
    return names;
  }
};

TEST_F(SongPaging, EveryDemoSongOnceNewestFirst)
{
  const QStringList names = allNames({QString(), SongScope::all});
  EXPECT_EQ(names.size(), 8);
  // A song repeated across a page boundary would make the set smaller than the list.
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(names.first(), QStringLiteral("Lantern Waltz"));
  EXPECT_EQ(names.last(), QStringLiteral("Harbour Lights"));
}

TEST_F(SongPaging, SearchTextAndFavouritesScope)
{
  // Surrounding spaces do not stop a match, and matches keep the full list's newest-first order.
  EXPECT_EQ(allNames({QStringLiteral("  lantern "), SongScope::all}),
            (QStringList{QStringLiteral("Lantern Waltz"), QStringLiteral("Copper Morning"), QStringLiteral("Harbour Lights")}));
  // Text holding an ampersand and a space must still find its songs.
  EXPECT_EQ(allNames({QStringLiteral("juniper & co"), SongScope::all}),
            (QStringList{QStringLiteral("Lantern Waltz"), QStringLiteral("Glasshouse")}));

  // Loads every page first so items holds all eight songs to pick favourites from.
  allNames({QString(), SongScope::all});
  const QList<SongModel> songs = container->read(songListProvider({QString(), SongScope::all})).valueOrNone()->items;
  ASSERT_EQ(songs.size(), 8);
  auto repository = container->read(songsRepositoryProvider);
  // Favourites the third and sixth songs by id, with the session's token.
  ASSERT_TRUE(finished(repository->setFavorite(true, songs[2].id, *session->token())).isSuccess());
  ASSERT_TRUE(finished(repository->setFavorite(true, songs[5].id, *session->token())).isSuccess());
  // The favourites scope keeps list order: songs[2] comes before songs[5].
  EXPECT_EQ(allNames({QString(), SongScope::favorites}), (QStringList{songs[2].songName, songs[5].songName}));
  // Search text and scope combine: the sixth song's name within favourites leaves only that song.
  EXPECT_EQ(allNames({songs[5].songName, SongScope::favorites}), QStringList{songs[5].songName});
}

}  // namespace
