/*
 * Tests the paged song list state for one search text and scope against a scripted server, and the
 * row signals of the list's item model. Each list test starts signed in: SetUp stores a token,
 * starts the app and waits for the user check, which takes the first scripted reply, before any
 * list is watched. Replies are queued with peer.script in the order requests go out. A
 * headersThenHold reply stays open until releaseHeld, so a test can make a page arrive after a
 * refresh. pageRequests keeps only /song paths, so the user check is never counted.
 */
#include "features/songs/viewmodel/song_list.h"
#include "features/songs/viewmodel/song_list_model.h"

#include "features/auth/viewmodel/current_user_notifier.h"

#include "core/network/api_client.h"

#include "support/account_fixture.h"
#include "support/song_ids.h"
#include "support/song_pages.h"

#include <QSignalSpy>

using namespace orvane;
using namespace orvane::testing;

namespace {

struct SongLists : AccountFixture {
  // The list under test; its text goes out as the query value at index 1 of the first page
  // request.
  const SongListKey key{QStringLiteral("rock"), SongScope::all};
  // Watching the provider through this consumer keeps the list alive between reads.
  std::unique_ptr<state::Consumer> screen;

  void SetUp() override
  {
    AccountFixture::SetUp();
    // The token must be stored before startApp so the app finds a saved session to confirm.
    keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("tk"));
    startApp();
    screen = std::make_unique<state::Consumer>(*container);
    // As in the app, the saved session is confirmed before any list loads.
    peer.script(ScriptedReply::json(200, R"({"id":"u1"})"));
    ASSERT_TRUE(runUntil([&] { return signedIn(); }));
  }
  void TearDown() override
  {
    // Dropped before the fixture's teardown because the consumer was built on *container.
    screen.reset();
    AccountFixture::TearDown();
  }

  bool signedIn()
  {
    const auto user = container->read(currentUserProvider);
    // Signed in only when the cell has data and that user is set; a loaded but empty user counts
    // as signed out.
    return user.hasData() && *user.value();
  }
  // The requests for song pages, in order.
  QList<RecordedRequest> pageRequests() const
  {
    QList<RecordedRequest> pages;
    for (const RecordedRequest& request : peer.requests()) {
      // Filters out the user check, which was answered with the {"id":"u1"} reply in SetUp.
      if (request.path.startsWith(QStringLiteral("/song")))
        pages << request;
    }
    return pages;
  }
  state::Loadable<SongListState> list() { return container->read(songListProvider(key)); }
  std::optional<SongListState> value() { return list().valueOrNone(); }

  void loadFirstPage(const QByteArray& page)
  {
    // The reply is scripted before the watch because watching is what sends the first page
    // request.
    peer.script(ScriptedReply::json(200, page));
    // An empty callback is enough; the watch alone makes the provider load.
    screen->watch(songListProvider(key), [] {});
    ASSERT_TRUE(runUntil([&] { return list().hasData(); }));
  }
};

TEST_F(SongLists, TheFirstPageLoadsForTheKeysTextAndScope)
{
  loadFirstPage(songPageJson({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("c2")));
  EXPECT_EQ(idsOf(value()->items), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(value()->nextCursor, QStringLiteral("c2"));
  EXPECT_EQ(pageRequests().first().query.value(1).second, QStringLiteral("rock"));
}

TEST_F(SongLists, FurtherPagesAddOnlySongsNotLoadedYet)
{
  loadFirstPage(songPageJson({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("c2")));
  // Dedup runs only against songs already loaded: "b" is dropped, while the two "c" entries of the
  // new page both stay, giving a, b, c, c. The page has no cursor, so the list ends.
  peer.script(ScriptedReply::json(200, songPageJson({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("c")})));
  // start runs loadMore without waiting, so loadingMore can be checked while the request is open.
  auto loading = start(container->readHolder(songListProvider(key))->loadMore());
  EXPECT_TRUE(value()->loadingMore);
  ASSERT_TRUE(loading.finish());
  EXPECT_EQ(idsOf(value()->items), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("c")}))
      << "a song twice within the new page stays twice";
  EXPECT_EQ(value()->nextCursor, std::nullopt);
  EXPECT_FALSE(value()->loadingMore);
  // The next page is asked for with the cursor of the previous page as the last query pair.
  EXPECT_EQ(pageRequests().last().query.last(), (QPair<QString, QString>{QStringLiteral("cursor"), QStringLiteral("c2")}));

  // With nextCursor empty, loadMore returns without a request, so the count stays at the first
  // page plus one.
  finished(container->readHolder(songListProvider(key))->loadMore());
  EXPECT_EQ(pageRequests().size(), 2) << "no further page: nothing is asked";
}

TEST_F(SongLists, ASecondLoadMoreWhileOneRunsDoesNothing)
{
  loadFirstPage(songPageJson({QStringLiteral("a")}, QStringLiteral("c2")));
  peer.script(ScriptedReply::json(200, songPageJson({QStringLiteral("b")})));
  auto holder = container->readHolder(songListProvider(key));
  // Only one reply is scripted; a count of 2 shows the overlapping call sent nothing.
  auto first = start(holder->loadMore());
  auto second = start(holder->loadMore());
  ASSERT_TRUE(first.finish());
  ASSERT_TRUE(second.finish());
  EXPECT_EQ(pageRequests().size(), 2);
  EXPECT_EQ(idsOf(value()->items), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(SongLists, AFailedFurtherPageKeepsTheItemsAndTheNextTryClearsItsMessage)
{
  loadFirstPage(songPageJson({QStringLiteral("a")}, QStringLiteral("c2")));
  // The detail of the error body becomes loadMoreError, while items and cursor stay so the retry
  // asks for c2 again.
  peer.script(ScriptedReply::json(500, R"({"detail":"Database busy"})"));
  finished(container->readHolder(songListProvider(key))->loadMore());
  EXPECT_EQ(idsOf(value()->items), QStringList{QStringLiteral("a")});
  EXPECT_EQ(value()->loadMoreError, QStringLiteral("Database busy"));
  EXPECT_FALSE(value()->loadingMore);
  EXPECT_EQ(value()->nextCursor, QStringLiteral("c2"));

  // A reply that never comes keeps the retry open, so its starting state can be checked.
  peer.script(ScriptedReply::neverAnswer());
  auto retry = start(container->readHolder(songListProvider(key))->loadMore());
  EXPECT_EQ(value()->loadMoreError, std::nullopt);
  EXPECT_TRUE(value()->loadingMore);
  // Three page requests: the first page, the failed page and the retry.
  ASSERT_TRUE(runUntil([&] { return pageRequests().size() == 3; }));
  // Passing the request time limit ends the unanswered retry, which lets its handle finish.
  clock->advance(ApiClient::requestTimeLimit);
  ASSERT_TRUE(retry.finish());
}

TEST_F(SongLists, ALatePageOfARebuiltListIsIgnored)
{
  loadFirstPage(songPageJson({QStringLiteral("a")}, QStringLiteral("c2")));
  // The held reply answers the loadMore; the next one answers the refreshed first page.
  peer.script(ScriptedReply::headersThenHold(200, songPageJson({QStringLiteral("old-page-2")})));
  peer.script(ScriptedReply::json(200, songPageJson({QStringLiteral("fresh")}, QStringLiteral("f2"))));
  auto late = start(container->readHolder(songListProvider(key))->loadMore());
  ASSERT_TRUE(runUntil([&] { return pageRequests().size() == 2; }));

  // Rebuilds the list while the earlier page is still held.
  container->invalidateAll(songListProvider);  // "Refresh"
  EXPECT_TRUE(list().isLoading());
  EXPECT_EQ(idsOf(list().valueOrNone()->items), QStringList{QStringLiteral("a")}) << "the old items stay on screen meanwhile";
  ASSERT_TRUE(runUntil([&] { return list().hasData(); }));
  // The late page is released after the rebuild and must not be added to the fresh list or change
  // its cursor.
  peer.releaseHeld();
  ASSERT_TRUE(late.finish());
  EXPECT_EQ(idsOf(value()->items), QStringList{QStringLiteral("fresh")});
  EXPECT_EQ(value()->nextCursor, QStringLiteral("f2"));
}

TEST_F(SongLists, NoFurtherPageIsAskedWhileTheListLoadsAgain)
{
  // "deleted" is on the old first page only, so the reloaded list shows whether old pages leak
  // through.
  loadFirstPage(songPageJson({QStringLiteral("a"), QStringLiteral("deleted")}, QStringLiteral("c2")));
  peer.script(ScriptedReply::headersThenHold(200, songPageJson({QStringLiteral("a")}, QStringLiteral("f2"))));
  peer.script(ScriptedReply::json(200, songPageJson({QStringLiteral("b")})));
  // Its first page request gets the held reply, so the list stays loading.
  container->invalidateAll(songListProvider);
  ASSERT_TRUE(runUntil([&] { return pageRequests().size() == 2; }));
  ASSERT_TRUE(list().isLoading());

  // Made during the reload, while the old state still has cursor c2; it must send nothing.
  finished(container->readHolder(songListProvider(key))->loadMore());
  peer.releaseHeld();
  ASSERT_TRUE(runUntil([&] { return list().hasData(); }));
  // Lets any queued request go out before the count is checked.
  flushEvents();
  EXPECT_EQ(pageRequests().size(), 2) << "the old pages' cursor is not followed";
  EXPECT_EQ(idsOf(value()->items), QStringList{QStringLiteral("a")});
  EXPECT_EQ(value()->nextCursor, QStringLiteral("f2"));
}

TEST_F(SongLists, AnotherUserGetsTheirOwnList)
{
  loadFirstPage(songPageJson({QStringLiteral("a")}));
  peer.script(ScriptedReply::json(200, songPageJson({QStringLiteral("b")})));
  // Switching to u2 rebuilds the list, which asks again and gets the "b" page.
  container->readHolder(currentUserProvider)->setUser(UserModel{QStringLiteral("u2"), {}, {}, QStringLiteral("tk")});
  ASSERT_TRUE(runUntil([&] { return value() && idsOf(value()->items) == QStringList{QStringLiteral("b")}; }));
}

TEST_F(SongLists, AnUnauthorizedPageEndsTheSession)
{
  peer.script(ScriptedReply::json(401, R"({"detail":"Session ended"})"));
  screen->watch(songListProvider(key), [] {});
  // A 401 on a page clears the current user and removes the stored token.
  ASSERT_TRUE(runUntil([&] { return !*container->read(currentUserProvider).valueOrNone(); }));
  EXPECT_EQ(session->token(), std::nullopt);
  // The list starts over with the session, and without one asks for nothing.
  ASSERT_TRUE(runUntil([&] { return list().errorMessage() == QStringLiteral("You are not logged in."); }));
  EXPECT_EQ(pageRequests().size(), 1);
}

TEST_F(SongLists, AnUnauthorizedPageOfARebuiltListStillEndsTheSession)
{
  loadFirstPage(songPageJson({QStringLiteral("a")}, QStringLiteral("c2")));
  // The held 401 answers the loadMore; the 200 answers the refresh.
  peer.script(ScriptedReply::headersThenHold(401, R"({"detail":"Session ended"})"));
  peer.script(ScriptedReply::json(200, songPageJson({QStringLiteral("fresh")})));
  auto late = start(container->readHolder(songListProvider(key))->loadMore());
  ASSERT_TRUE(runUntil([&] { return pageRequests().size() == 2; }));
  container->invalidateAll(songListProvider);
  // Three page requests: first page, held loadMore, refreshed first page.
  ASSERT_TRUE(runUntil([&] { return pageRequests().size() == 3 && list().hasData(); }));

  // Unlike a late 200 page, which is dropped, a late 401 still ends the session.
  peer.releaseHeld();
  ASSERT_TRUE(late.finish());
  ASSERT_TRUE(runUntil([&] { return !*container->read(currentUserProvider).valueOrNone(); }));
  EXPECT_EQ(session->token(), std::nullopt);
}

TEST_F(SongLists, WithoutASessionTheListFailsWithoutARequest)
{
  finished(session->removeToken());
  screen->watch(songListProvider(key), [] {});
  ASSERT_TRUE(runUntil([&] { return list().errorMessage() == QStringLiteral("You are not logged in."); }));
  EXPECT_TRUE(pageRequests().isEmpty());
}

// Bare records of those ids, in that order.
QList<SongModel> songsWithIds(const QStringList& ids)
{
  QList<SongModel> list;
  for (const QString& id : ids)
    list.append(SongModel{id});
  return list;
}

TEST(SongListModelRows, AGrownListInsertsRowsAndADifferentOneResets)
{
  SongListModel model;
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  model.setSongs(songsWithIds({QStringLiteral("a"), QStringLiteral("b")}));
  model.setSongs(songsWithIds({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_EQ(inserted.count(), 2);
  // The second argument of rowsInserted is the first new row: the third song goes in at row 2, and
  // the first call counts as an insert too.
  EXPECT_EQ(inserted.last().at(1).toInt(), 2);
  EXPECT_EQ(reset.count(), 0) << "a page added must not reset the view";
  // A list that does not extend the current one resets the model.
  model.setSongs(songsWithIds({QStringLiteral("x")}));
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(model.rowCount(), 1);
}

// A favourite removed in the Library: the row goes, the view keeps its place.
TEST(SongListModelRows, ASongThatGoesTakesOnlyItsRow)
{
  SongListModel model;
  model.setSongs(songsWithIds({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QSignalSpy counted(&model, &SongListModel::countChanged);
  // Dropping "b" from a, b, c removes one row at index 1 and emits countChanged once, without a
  // reset.
  model.setSongs(songsWithIds({QStringLiteral("a"), QStringLiteral("c")}));
  EXPECT_EQ(reset.count(), 0);
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.first().at(1).toInt(), 1);
  EXPECT_EQ(idsOf(model.songs()), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
  EXPECT_EQ(counted.count(), 1);
}

}  // namespace
