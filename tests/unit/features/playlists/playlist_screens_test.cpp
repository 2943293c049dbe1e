// The playlist screens' view-models against a scripted server: what they ask and what they say.
#include "features/playlists/viewmodel/add_to_playlist_view_model.h"
#include "features/playlists/viewmodel/playlist_detail_view_model.h"
#include "features/playlists/viewmodel/playlists.h"
#include "features/playlists/viewmodel/playlists_screen_view_model.h"

#include "core/router/app_router_provider.h"

#include "support/screen_messages.h"
#include "unit/features/player/player_fixture.h"

#include <algorithm>

using namespace orvane;
using namespace orvane::testing;

namespace {

// open attaches a view-model to the signed-in container; asked and listReloads look through every
// request the scripted server recorded.
struct PlaylistScreens : SignedInPlayerFixture, ScreenMessages {
  template <class Model>
  std::unique_ptr<Model> open()
  {
    return attachScreen<Model>(*container);
  }
  // The add sheet over an account without playlists, for song A.
  std::unique_ptr<AddToPlaylistViewModel> openAddSheetForSongA()
  {
    // The reply for the sheet's first list load. On timeout it returns null, so the caller fails
    // on ASSERT_NE instead of crashing.
    peer.script(ScriptedReply::json(200, R"({"items":[]})"));
    auto sheet = open<AddToPlaylistViewModel>();
    sheet->setSong(QVariant::fromValue(song(QStringLiteral("A"))));
    if (!runUntil([&] { return sheet->listState() == QStringLiteral("data"); }))
      return nullptr;
    return sheet;
  }
  bool asked(const char* method, const QString& path)
  {
    return std::any_of(peer.requests().begin(), peer.requests().end(), [&](const RecordedRequest& request) {
      return request.method == method && request.path == path;
    });
  }
  qsizetype listReloads()
  {
    return std::count_if(peer.requests().begin(), peer.requests().end(), [](const RecordedRequest& request) {
      // Counts GETs only, so the POST that creates a playlist on the same path is left out.
      return request.method == "GET" && request.path == QStringLiteral("/playlists");
    });
  }
};

TEST_F(PlaylistScreens, ANewPlaylistFromTheSheetStaysWhenTheSongCannotBeAdded)
{
  auto sheet = openAddSheetForSongA();
  ASSERT_NE(sheet, nullptr);

  // The create reply has no path. The reload and the add replies are bound to their paths, since
  // those two requests can arrive in either order.
  peer.script(ScriptedReply::json(201, R"({"id":"p9","name":"Fresh"})"));
  // The list reloads while the song is being added.
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"p9","name":"Fresh"}]})").to(QStringLiteral("/playlists")));
  peer.script(ScriptedReply::json(404, R"({"detail":"Song not found"})").to(QStringLiteral("/playlists/p9/songs/A")));
  sheet->createAndAdd(QStringLiteral("Fresh"));
  // The failed add does not undo the creation: the message names both outcomes, and the list still
  // gains the playlist.
  ASSERT_TRUE(says(QStringLiteral("Playlist created, but the song was not added: Song not found")));
  ASSERT_TRUE(runUntil([&] { return sheet->playlists()->count() == 1; })) << "the new playlist is in the list";
  EXPECT_TRUE(asked("PUT", QStringLiteral("/playlists/p9/songs/A")));
}

TEST_F(PlaylistScreens, ANewPlaylistFromTheSheetGetsTheSongEvenWhenTheSheetClosedMeanwhile)
{
  auto sheet = openAddSheetForSongA();
  ASSERT_NE(sheet, nullptr);

  // The create answer is held, so the sheet can be destroyed while it is pending.
  peer.script(ScriptedReply::headersThenHold(201, R"({"id":"p9","name":"Fresh"})"));
  sheet->createAndAdd(QStringLiteral("Fresh"));
  ASSERT_TRUE(runUntil([&] { return asked("POST", QStringLiteral("/playlists")); }));
  sheet.reset();  // the player closed while the playlist was being made
  // The add reply is scripted only once the sheet is gone; releasing the create must still lead to
  // the PUT.
  peer.script(ScriptedReply::empty(204).to(QStringLiteral("/playlists/p9/songs/A")));
  peer.releaseHeld();
  EXPECT_TRUE(runUntil([&] { return asked("PUT", QStringLiteral("/playlists/p9/songs/A")); }));
}

// The list reloads while a dialog is open or a change is on its way: the change still hits the
// playlist picked, and its success still reloads the list the screens show.
TEST_F(PlaylistScreens, AChangeActsOnThePlaylistPickedAndReloadsTheListAfterAReload)
{
  // This reload puts a new playlist first, so "Trip" moves from row 1 to row 2.
  const QByteArray three = R"({"items":[{"id":"p0","name":"New"},{"id":"p1","name":"Road"},{"id":"p2","name":"Trip"}]})";
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"p1","name":"Road"},{"id":"p2","name":"Trip"}]})"));
  auto screen = open<PlaylistsScreenViewModel>();
  ASSERT_TRUE(runUntil([&] { return screen->playlists()->count() == 2; }));
  // "Trip" was picked in row 1; a playlist made elsewhere moves it to row 2.
  peer.script(ScriptedReply::json(200, three));
  screen->refresh();
  ASSERT_TRUE(runUntil([&] { return screen->playlists()->count() == 3; }));

  peer.script(ScriptedReply::headersThenHold(200, R"({"id":"p2","name":"Journey"})"));
  // rename takes the id, the old name and the new name; the held PATCH reply keeps the rename
  // pending across the refresh.
  screen->rename(QStringLiteral("p2"), QStringLiteral("Trip"), QStringLiteral("Journey"));
  ASSERT_TRUE(runUntil([&] { return asked("PATCH", QStringLiteral("/playlists/p2")); }));
  // A refresh rebuilds the list's holder while the rename waits for its answer.
  peer.script(ScriptedReply::json(200, three));
  // Taken before the refresh, so a higher count shows that the refresh's GET went out.
  const qsizetype reloads = listReloads();
  screen->refresh();
  ASSERT_TRUE(runUntil([&] { return listReloads() > reloads; }));
  flushEvents();
  // Answers the reload that follows the rename's success, which should show "Journey" in row 2.
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"p0","name":"New"},{"id":"p1","name":"Road"},{"id":"p2","name":"Journey"}]})"));
  peer.releaseHeld();
  EXPECT_TRUE(runUntil([&] { return screen->playlists()->playlists().value(2).name == QStringLiteral("Journey"); }))
      << "the finished rename reloads the list";

  // The 204 answers the DELETE, and the list reply answers the reload after it.
  peer.script(ScriptedReply::empty(204));
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"p0","name":"New"},{"id":"p1","name":"Road"}]})"));
  screen->remove(QStringLiteral("p1"));
  EXPECT_TRUE(runUntil([&] { return asked("DELETE", QStringLiteral("/playlists/p1")); }));
}

TEST_F(PlaylistScreens, RenamingToTheSameNameAsksNothingAndFailuresSayTheirMessage)
{
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"p1","name":"Road","is_shared":false}]})"));
  auto screen = open<PlaylistsScreenViewModel>();
  ASSERT_TRUE(runUntil([&] { return screen->playlists()->count() == 1; }));
  const qsizetype requests = peer.requests().size();
  // The old and new names match, so no request may be sent.
  screen->rename(QStringLiteral("p1"), QStringLiteral("Road"), QStringLiteral("Road"));
  flushEvents();
  EXPECT_EQ(peer.requests().size(), requests);

  struct Case {
    std::function<void()> act;
    QString said;
  };
  // Each failure message has its own prefix, or none. Each pass clears the messages and scripts a
  // fresh 500, so says sees only that action's message.
  const std::vector<Case> cases{
      {[&] { screen->rename(QStringLiteral("p1"), QStringLiteral("Road"), QStringLiteral("Trip")); }, QStringLiteral("Could not rename the playlist: Nope")},
      {[&] { screen->share(0); }, QStringLiteral("Could not create the link: Nope")},
      {[&] { screen->stopSharing(0); }, QStringLiteral("Nope")},
      {[&] { screen->remove(QStringLiteral("p1")); }, QStringLiteral("Nope")},
      {[&] { screen->create(QStringLiteral("New")); }, QStringLiteral("Could not create the playlist: Nope")},
  };
  for (const Case& c : cases) {
    messages.clear();
    peer.script(ScriptedReply::json(500, R"({"detail":"Nope"})"));
    c.act();
    EXPECT_TRUE(says(c.said)) << c.said.toStdString() << " / " << messages.join(u'|').toStdString();
  }
}

TEST_F(PlaylistScreens, DeletingFromThePlaylistScreenClosesIt)
{
  auto router = container->read(appRouterProvider);
  // Puts the router on the playlist's own location, so the navigation after a delete can be seen.
  router->switchTab(2, false);
  router->push(QStringLiteral("/playlists/p1"));
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"p1","name":"Road"}]})").to(QStringLiteral("/playlists")));
  peer.script(ScriptedReply::json(200, R"({"id":"p1","name":"Road","songs":[]})").to(QStringLiteral("/playlists/p1")));
  auto list = open<PlaylistsScreenViewModel>();
  auto detail = open<PlaylistDetailViewModel>();
  detail->setPlaylistId(QStringLiteral("p1"));
  ASSERT_TRUE(runUntil([&] { return detail->state() == QStringLiteral("data"); }));
  EXPECT_EQ(detail->songCountText(), QStringLiteral("0 songs"));

  ASSERT_TRUE(runUntil([&] { return list->playlists()->count() == 1; }));
  peer.script(ScriptedReply::json(500, R"({"detail":"Nope"})"));
  // A failed delete leaves the detail screen where it is.
  detail->remove();
  ASSERT_TRUE(says(QStringLiteral("Could not delete the playlist: Nope")));
  EXPECT_EQ(router->location(), QStringLiteral("/playlists/p1"));

  peer.script(ScriptedReply::empty(204));
  peer.script(ScriptedReply::json(200, R"({"items":[]})"));
  detail->remove();
  // A successful delete takes the router back to the playlists list.
  ASSERT_TRUE(runUntil([&] { return router->location() == QStringLiteral("/playlists"); }));
}

}  // namespace
