// Favourites, the recently played list, lyrics and the song actions, with the fake player and a
// scripted server.
#include "features/songs/viewmodel/favorites.h"
#include "features/songs/viewmodel/recently_played.h"
#include "features/songs/viewmodel/song_actions.h"
#include "features/songs/viewmodel/song_list.h"
#include "features/songs/viewmodel/song_lyrics.h"

#include "features/auth/viewmodel/current_user_notifier.h"

#include "support/song_ids.h"
#include "../player/player_fixture.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Builds on the signed-in player fixture; play waits for playOrToggle to finish on the fixture's
// song of that id.
struct SongState : SignedInPlayerFixture {
  QStringList history() { return idsOf(container->read(recentlyPlayedProvider)); }
  void play(const QString& id) { finished(current()->playOrToggle(song(id))); }
  std::shared_ptr<Favorites> favorites() { return container->readHolder(favoritesProvider); }
  std::shared_ptr<SongActions> actions() { return container->read(songActionsProvider); }
};

TEST_F(SongState, HistoryKeepsTheLastSixPlayedMostRecentFirst)
{
  // Replaying "A" moves it to the front instead of adding it twice, giving A, C, B.
  for (const char* id : {"A", "B", "C", "A"})
    play(QString::fromLatin1(id));
  EXPECT_EQ(history(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));

  // Pause then resume of the current song; neither adds an entry.
  finished(current()->togglePlay());
  finished(current()->togglePlay());
  EXPECT_EQ(history().first(), QStringLiteral("A")) << "pausing and resuming changes nothing";

  // Four more songs make seven distinct ones; the cap of six drops "B", the oldest.
  for (const char* id : {"D", "E", "F", "G"})
    play(QString::fromLatin1(id));
  EXPECT_EQ(history(), (QStringList{QStringLiteral("G"), QStringLiteral("F"), QStringLiteral("E"), QStringLiteral("D"),
                                    QStringLiteral("A"), QStringLiteral("C")}));
  // Stored under recent_songs_ plus the user id, holding the same six entries.
  EXPECT_EQ(preferences.getStringList(QStringLiteral("recent_songs_u1"))->size(), 6) << "written for the next start";
}

TEST_F(SongState, EachUserOfTheDeviceHasTheirOwnHistory)
{
  play(QStringLiteral("A"));
  // u2 starts with an empty history, and signing back in as u1 shows only u1's "A", not u2's "B".
  signInAs(QStringLiteral("u2"));
  EXPECT_TRUE(history().isEmpty());
  play(QStringLiteral("B"));
  signInAs(QStringLiteral("u1"));
  EXPECT_EQ(history(), QStringList{QStringLiteral("A")});
}

TEST_F(SongState, AGaplessJoinRecordsTheSongItCrossedInto)
{
  queue()->setQueue(songs({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
  play(QStringLiteral("A"));
  // A gapless move to the next queued song records it like a play.
  player->crossIntoNext();
  EXPECT_EQ(history(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
}

TEST_F(SongState, UnreadableHistoryEntriesAreSkipped)
{
  // Entries are stored as JSON text; one that does not parse and one with a numeric id are
  // dropped.
  preferences.setStringList(QStringLiteral("recent_songs_u3"),
                            {QStringLiteral("not json"), QStringLiteral(R"({"id":"ok"})"), QStringLiteral(R"({"id":7})")});
  signInAs(QStringLiteral("u3"));
  EXPECT_EQ(history(), QStringList{QStringLiteral("ok")});
}

TEST_F(SongState, AFavouriteChangesAtOnceAndComesBackWhenTheServerRefuses)
{
  SongModel liked = song(QStringLiteral("A"));
  // Already a favourite, so the toggle below removes it.
  liked.isFavorite = true;
  // Held so the toggle request stays open during the checks below.
  peer.script(ScriptedReply::headersThenHold(503, R"({"detail":"Try later"})"));
  const qsizetype before = peer.requests().size();
  auto toggling = start(favorites()->toggle(liked));
  EXPECT_FALSE(favorites()->isFavorite(liked)) << "optimistic";
  // A second toggle while the first is open returns at once with no message and no request, so
  // only one favourite request is made.
  auto again = start(favorites()->toggle(liked));
  ASSERT_TRUE(again.finish());
  EXPECT_EQ(again.value(), std::nullopt) << "a second tap while the first is on its way does nothing";
  ASSERT_TRUE(runUntil([&] { return peer.requests().size() == before + 1; }));
  peer.releaseHeld();
  ASSERT_TRUE(toggling.finish());
  // On refusal the server's detail is returned and the favourite flag is restored.
  EXPECT_EQ(toggling.value(), QStringLiteral("Try later"));
  EXPECT_TRUE(favorites()->isFavorite(liked));
  const auto favouriteRequests = std::count_if(peer.requests().begin(), peer.requests().end(), [](const RecordedRequest& r) {
    return r.path.contains(QStringLiteral("favorite"));
  });
  EXPECT_EQ(favouriteRequests, 1);
}

TEST_F(SongState, AnAcceptedFavouriteReloadsTheFavouritesList)
{
  state::Consumer library(*container);
  // The favourites list uses an empty text.
  const SongListKey favouritesKey{QString(), SongScope::favorites};
  peer.script(ScriptedReply::json(200, R"({"items":[],"next_cursor":null})"));
  library.watch(songListProvider(favouritesKey), [] {});
  ASSERT_TRUE(runUntil([&] { return container->read(songListProvider(favouritesKey)).hasData(); }));

  // 204 answers the toggle; the next reply answers the favourites list, which reloads after the
  // accepted change.
  peer.script(ScriptedReply::empty(204));
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"A"}],"next_cursor":null})"));
  // No message means the server accepted the change.
  EXPECT_EQ(finished(favorites()->toggle(song(QStringLiteral("A")))), std::nullopt);
  EXPECT_TRUE(favorites()->isFavorite(song(QStringLiteral("A"))));
  ASSERT_TRUE(runUntil([&] {
    const auto list = container->read(songListProvider(favouritesKey)).valueOrNone();
    return list && idsOf(list->items) == QStringList{QStringLiteral("A")};
  }));
}

TEST_F(SongState, AnEditReachesEveryCopyOfTheSong)
{
  queue()->setQueue(songs({QStringLiteral("A"), QStringLiteral("B")}));
  play(QStringLiteral("A"));
  container->readHolder(selectedSongProvider(SongScope::all))->setState(song(QStringLiteral("A")));
  state::Consumer screen(*container);
  screen.watch(selectedSongProvider(SongScope::all), [] {});

  // The server's record is copied into the current song, the queue, the history and the selected
  // song.
  peer.script(ScriptedReply::json(200, R"({"id":"A","artist":"New Artist"})"));
  EXPECT_EQ(finished(actions()->edit(song(QStringLiteral("A")), SongChanges{std::nullopt, QStringLiteral("New Artist"), {}, {}})),
            std::nullopt);
  // Only the field given in the changes is sent.
  EXPECT_EQ(peer.requests().last().body, R"({"artist":"New Artist"})");
  EXPECT_EQ(container->read(currentSongProvider)->artist, QStringLiteral("New Artist"));
  EXPECT_EQ(container->read(playQueueProvider).songs.first().artist, QStringLiteral("New Artist"));
  EXPECT_EQ(container->read(recentlyPlayedProvider).first().artist, QStringLiteral("New Artist"));
  EXPECT_EQ(container->read(selectedSongProvider(SongScope::all))->artist, QStringLiteral("New Artist"));
  // The player does not open the song again to apply the edit.
  EXPECT_EQ(opens().size(), 1) << "the song itself is not loaded again";
}

TEST_F(SongState, AnEditAnsweredAfterAnotherUserSignedInLeavesThatUsersCopies)
{
  peer.script(ScriptedReply::headersThenHold(200, R"({"id":"A","artist":"New Artist"})"));
  auto editing = start(actions()->edit(song(QStringLiteral("A")), SongChanges{std::nullopt, QStringLiteral("New Artist"), {}, {}}));
  // The switch to u2 must happen after the PATCH is sent, so the reply lands after it.
  ASSERT_TRUE(runUntil([&] { return peer.requests().last().method == "PATCH"; }));

  signInAs(QStringLiteral("u2"));
  queue()->setQueue(songs({QStringLiteral("A"), QStringLiteral("B")}));
  play(QStringLiteral("A"));
  peer.releaseHeld();
  ASSERT_TRUE(editing.finish());
  EXPECT_EQ(editing.value(), std::nullopt) << "the server took the edit";
  // u2's copies keep the fixture's artist even though the edit succeeded.
  EXPECT_EQ(container->read(currentSongProvider)->artist, QStringLiteral("Artist"));
  EXPECT_EQ(container->read(playQueueProvider).songs.first().artist, QStringLiteral("Artist"));
  EXPECT_EQ(container->read(recentlyPlayedProvider).first().artist, QStringLiteral("Artist"));
}

TEST_F(SongState, DeletingThePlayingSongStopsItAndTakesItOutEverywhere)
{
  queue()->setQueue(songs({QStringLiteral("A"), QStringLiteral("B")}));
  play(QStringLiteral("A"));
  state::Consumer screen(*container);
  screen.watch(selectedSongProvider(SongScope::all), [] {});
  container->readHolder(selectedSongProvider(SongScope::all))->setState(song(QStringLiteral("A")));

  peer.script(ScriptedReply::json(403, R"({"detail":"Not your song"})"));
  // On a 403 the server's detail is returned and playback keeps the song.
  EXPECT_EQ(finished(actions()->remove(song(QStringLiteral("A")))), QStringLiteral("Not your song"));
  EXPECT_EQ(currentId(), QStringLiteral("A")) << "nothing changes on a refusal";

  peer.script(ScriptedReply::empty(204));
  EXPECT_EQ(finished(actions()->remove(song(QStringLiteral("A")))), std::nullopt);
  // After the accepted delete nothing is current, "B" alone stays queued, the history is empty and
  // the selection is cleared.
  EXPECT_EQ(currentId(), QString());
  EXPECT_EQ(idsOf(container->read(playQueueProvider).songs), QStringList{QStringLiteral("B")});
  EXPECT_TRUE(history().isEmpty());
  EXPECT_FALSE(container->read(selectedSongProvider(SongScope::all)).has_value());
}

TEST_F(SongState, ShareGivesTheLinkAndAFailureItsMessage)
{
  peer.script(ScriptedReply::json(200, R"({"url":"https://music.example.test/s/x1"})"));
  const ShareResult shared = finished(actions()->share(song(QStringLiteral("A"))));
  EXPECT_EQ(shared.link, QStringLiteral("https://music.example.test/s/x1"));
  EXPECT_EQ(shared.error, std::nullopt);

  peer.script(ScriptedReply::json(404, R"({"detail":"Song not found"})"));
  // A failed share gives the server's detail and no link.
  const ShareResult failed = finished(actions()->share(song(QStringLiteral("A"))));
  EXPECT_EQ(failed.error, QStringLiteral("Song not found"));
  EXPECT_EQ(failed.link, std::nullopt);
}

TEST_F(SongState, LyricsLoadPerSongAndAFailureIsTheCellsError)
{
  state::Consumer sheet(*container);
  peer.script(ScriptedReply::json(200, R"({"lyrics":"la la"})"));
  sheet.watch(songLyricsProvider(QStringLiteral("A")), [] {});
  ASSERT_TRUE(runUntil([&] { return container->read(songLyricsProvider(QStringLiteral("A"))).hasData(); }));
  const auto lyrics = container->read(songLyricsProvider(QStringLiteral("A")));
  EXPECT_EQ(*lyrics.value(), QStringLiteral("la la"));
  // Lyrics are fetched per song from its own path.
  EXPECT_EQ(peer.requests().last().path, QStringLiteral("/song/A/lyrics"));

  peer.script(ScriptedReply::json(500, R"({"detail":"Broken"})"));
  // Song "B"'s failure becomes the error of its own cell, carrying the server's detail.
  sheet.watch(songLyricsProvider(QStringLiteral("B")), [] {});
  ASSERT_TRUE(runUntil([&] { return container->read(songLyricsProvider(QStringLiteral("B"))).errorMessage() == QStringLiteral("Broken"); }));
}

}  // namespace
