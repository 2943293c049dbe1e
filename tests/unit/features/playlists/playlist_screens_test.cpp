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

struct PlaylistScreens : SignedInPlayerFixture, ScreenMessages {
  template <class Model>
  std::unique_ptr<Model> open()
  {
    return attachScreen<Model>(*container);
  }
};

TEST_F(PlaylistScreens, ANewPlaylistFromTheSheetStaysWhenTheSongCannotBeAdded)
{
  peer.script(ScriptedReply::json(200, R"({"items":[]})"));
  auto sheet = open<AddToPlaylistViewModel>();
  sheet->setSong(QVariant::fromValue(song(QStringLiteral("A"))));
  ASSERT_TRUE(runUntil([&] { return sheet->listState() == QStringLiteral("data"); }));

  peer.script(ScriptedReply::json(201, R"({"id":"p9","name":"Fresh"})"));
  // The list reloads while the song is being added.
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"p9","name":"Fresh"}]})").to(QStringLiteral("/playlists")));
  peer.script(ScriptedReply::json(404, R"({"detail":"Song not found"})").to(QStringLiteral("/playlists/p9/songs/A")));
  sheet->createAndAdd(QStringLiteral("Fresh"));
  ASSERT_TRUE(says(QStringLiteral("Playlist created, but the song was not added: Song not found")));
  ASSERT_TRUE(runUntil([&] { return sheet->playlists()->count() == 1; })) << "the new playlist is in the list";
  EXPECT_TRUE(std::any_of(peer.requests().begin(), peer.requests().end(), [](const RecordedRequest& request) {
    return request.method == "PUT" && request.path == QStringLiteral("/playlists/p9/songs/A");
  }));
}

TEST_F(PlaylistScreens, RenamingToTheSameNameAsksNothingAndFailuresSayTheirMessage)
{
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"p1","name":"Road","is_shared":false}]})"));
  auto screen = open<PlaylistsScreenViewModel>();
  ASSERT_TRUE(runUntil([&] { return screen->playlists()->count() == 1; }));
  const qsizetype asked = peer.requests().size();
  screen->rename(0, QStringLiteral("Road"));
  flushEvents();
  EXPECT_EQ(peer.requests().size(), asked);

  struct Case {
    std::function<void()> act;
    QString said;
  };
  const std::vector<Case> cases{
      {[&] { screen->rename(0, QStringLiteral("Trip")); }, QStringLiteral("Could not rename the playlist: Nope")},
      {[&] { screen->share(0); }, QStringLiteral("Could not create the link: Nope")},
      {[&] { screen->stopSharing(0); }, QStringLiteral("Nope")},
      {[&] { screen->remove(0); }, QStringLiteral("Nope")},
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
  detail->remove();
  ASSERT_TRUE(says(QStringLiteral("Could not delete the playlist: Nope")));
  EXPECT_EQ(router->location(), QStringLiteral("/playlists/p1"));

  peer.script(ScriptedReply::empty(204));
  peer.script(ScriptedReply::json(200, R"({"items":[]})"));
  detail->remove();
  ASSERT_TRUE(runUntil([&] { return router->location() == QStringLiteral("/playlists"); }));
}

}  // namespace
