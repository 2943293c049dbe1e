/*
 * Tests the shared playlists state. Successful changes reload the list and failed ones do not.
 * refreshAll also reloads open playlist details. A 401 answer signs the user out. A new current
 * user reloads the list for that user. SetUp scripts the first list reply and waits for it, so
 * each test starts with "Road" listed and one GET already recorded.
 */
#include "features/playlists/viewmodel/playlists.h"

#include "unit/features/player/player_fixture.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

const QByteArray oneList = R"({"items":[{"id":"p1","name":"Road","song_count":2}]})";
const QByteArray twoLists = R"({"items":[{"id":"p2","name":"New"},{"id":"p1","name":"Road","song_count":2}]})";

struct PlaylistsState : SignedInPlayerFixture {
  std::unique_ptr<state::Consumer> screen;

  void SetUp() override
  {
    SignedInPlayerFixture::SetUp();
    peer.script(ScriptedReply::json(200, oneList));
    screen = std::make_unique<state::Consumer>(*container);
    // This watch is what makes the list load in SetUp.
    screen->watch(playlistsProvider, [] {});
    ASSERT_TRUE(runUntil([&] { return names() == QStringList{QStringLiteral("Road")}; }));
  }
  void TearDown() override
  {
    screen.reset();
    SignedInPlayerFixture::TearDown();
  }
  std::shared_ptr<Playlists> playlists() { return container->readHolder(playlistsProvider); }
  QStringList names()
  {
    QStringList found;
    const auto list = container->read(playlistsProvider);
    // While the list is loading or has failed, names is empty.
    if (list.hasData())
      for (const PlaylistModel& playlist : *list.value())
        found << playlist.name;
    return found;
  }
  qsizetype requestsTo(const QString& path) const
  {
    qsizetype count = 0;
    for (const RecordedRequest& request : peer.requests())
      count += request.path == path && request.method == "GET";
    return count;
  }
};

TEST_F(PlaylistsState, ASuccessfulChangeReloadsTheListAFailedOneDoesNot)
{
  peer.script(ScriptedReply::json(201, R"({"id":"p2","name":"New"})"));
  peer.script(ScriptedReply::json(200, twoLists));
  const PlaylistCreated created = finished(playlists()->create(QStringLiteral("New")));
  ASSERT_FALSE(created.error.has_value());
  EXPECT_EQ(created.playlist->id, QStringLiteral("p2"));
  ASSERT_TRUE(runUntil([&] { return names().size() == 2; }));

  peer.script(ScriptedReply::json(200, R"({"id":"p3","name":"Odd"})"));
  const PlaylistCreated refused = finished(playlists()->create(QStringLiteral("Odd")));
  EXPECT_TRUE(refused.error.has_value()) << "created is 201, not 200";
  flushEvents();
  // Two GETs: the load in SetUp and the reload after the successful create.
  EXPECT_EQ(requestsTo(QStringLiteral("/playlists")), 2) << "nothing reloads after a failure";
}

TEST_F(PlaylistsState, DeletingReloadsTheListAndRefreshingReloadsOpenPlaylistsToo)
{
  peer.script(ScriptedReply::json(200, R"({"id":"p1","name":"Road","songs":[]})"));
  screen->watch(playlistDetailProvider(QStringLiteral("p1")), [] {});
  ASSERT_TRUE(runUntil([&] { return container->read(playlistDetailProvider(QStringLiteral("p1"))).hasData(); }));

  peer.script(ScriptedReply::empty(204));
  peer.script(ScriptedReply::json(200, R"({"items":[]})"));
  EXPECT_EQ(finished(playlists()->remove(QStringLiteral("p1"))), std::nullopt);
  ASSERT_TRUE(runUntil([&] { return names().isEmpty(); }));
  // The delete reloads the list, but the detail for p1 is still fetched only once.
  EXPECT_EQ(requestsTo(QStringLiteral("/playlists/p1")), 1) << "the deleted playlist's own cell is left alone";

  peer.script(ScriptedReply::json(200, R"({"items":[]})").to(QStringLiteral("/playlists")));
  peer.script(ScriptedReply::json(200, R"({"id":"p1","name":"Road","songs":[]})").to(QStringLiteral("/playlists/p1")));
  playlists()->refreshAll();
  EXPECT_TRUE(runUntil([&] {
    // Three list GETs (SetUp, the reload after the delete, the refresh) and a second detail GET.
    return requestsTo(QStringLiteral("/playlists/p1")) == 2 && requestsTo(QStringLiteral("/playlists")) == 3;
  })) << "the list and the open playlist load again";
}

TEST_F(PlaylistsState, AnUnauthorizedAnswerSaysItsMessageAndSignsOut)
{
  peer.script(ScriptedReply::json(401, R"({"detail":"Session expired"})"));
  // An empty optional means success; a failure carries the message to show.
  const auto failure = finished(playlists()->rename(QStringLiteral("p1"), QStringLiteral("Trip")));
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->isEmpty());
  ASSERT_TRUE(runUntil([&] {
    const auto user = container->read(currentUserProvider);
    return user.hasData() && !*user.value();
  })) << "signed out";
}

TEST_F(PlaylistsState, AnotherUserGetsTheirOwnList)
{
  // The list follows every change of the user cell: once as it reloads, once with the new user.
  peer.script(ScriptedReply::json(200, R"({"id":"u2","name":"N","email":"e@x.test"})"));
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"q1","name":"Theirs"}]})"));
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"q1","name":"Theirs"}]})"));
  // Invalidating the user cell makes it fetch the user again, which takes the first scripted
  // reply.
  container->invalidate(currentUserProvider);
  ASSERT_TRUE(runUntil([&] { return names() == QStringList{QStringLiteral("Theirs")}; }));
}

}  // namespace
