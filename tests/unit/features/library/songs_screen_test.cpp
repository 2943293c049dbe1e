// The songs screen's view-model over a started app, a scripted server and the fake player.
#include "features/library/viewmodel/songs_screen_view_model.h"

#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/songs/viewmodel/song_list.h"

#include "core/router/app_router_provider.h"

#include "support/screen_messages.h"
#include "support/song_ids.h"
#include "support/song_pages.h"

#include "../player/player_fixture.h"

#include <QSignalSpy>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// Joins the signed-in player fixture with ScreenMessages, whose messages collects what a screen
// says.
struct SongsScreen : SignedInPlayerFixture, ScreenMessages {
  template <class Model>
  std::unique_ptr<Model> open(const QByteArray& firstPage)
  {
    // Scripts the first page, attaches the screen and waits until its list holds data.
    peer.script(ScriptedReply::json(200, firstPage));
    auto model = attachScreen<Model>(*container);
    EXPECT_TRUE(runUntil([&] { return model->listState() == QStringLiteral("data"); }));
    return model;
  }
  qsizetype searches() const
  {
    // Counts every request under "/song", the first page load included.
    return std::count_if(peer.requests().begin(), peer.requests().end(),
                         [](const RecordedRequest& r) { return r.path.startsWith(QStringLiteral("/song")); });
  }
};

TEST_F(SongsScreen, TypingSearchesOnceTheKeystrokesPause)
{
  auto home = open<HomeViewModel>(songPageJson({QStringLiteral("A")}));
  EXPECT_TRUE(home->homeLayout());
  peer.script(ScriptedReply::json(200, songPageJson({})));
  // Each keystroke comes 349 ms after the last, just short of the pause, so no search starts
  // during typing.
  for (const char* typed : {"r", "ro", "roc", "rock"}) {
    home->typeSearch(QString::fromLatin1(typed));
    clock->advance(349ms);
  }
  EXPECT_EQ(home->searchText(), QString());
  // One more millisecond completes the 350 ms pause after "rock".
  clock->advance(1ms);
  EXPECT_EQ(home->searchText(), QStringLiteral("rock"));
  // Two requests, the first page and one search, so the four keystrokes sent only one.
  ASSERT_TRUE(runUntil([&] { return home->listState() == QStringLiteral("data") && searches() == 2; }));
  EXPECT_EQ(peer.requests().last().query.value(1).second, QStringLiteral("rock"));
  EXPECT_FALSE(home->homeLayout());
  EXPECT_EQ(home->emptyText(), QStringLiteral("No songs match \"rock\"."));
  EXPECT_FALSE(home->uploadRowShown());

  peer.script(ScriptedReply::json(200, songPageJson({QStringLiteral("J")})));
  home->typeSearch(QStringLiteral("jazz"));
  // Submitting trims the text and searches at once.
  home->submitSearch(QStringLiteral("  jazz "));
  EXPECT_EQ(home->searchText(), QStringLiteral("jazz")) << "the search key sends the trimmed text at once";
  // Long enough for the keystroke timer from "jazz" to fire, had it not been cancelled.
  clock->advance(1s);
  ASSERT_TRUE(runUntil([&] { return idsOf(home->songs()->songs()) == QStringList{QStringLiteral("J")}; }));
  EXPECT_EQ(searches(), 3) << "the pending keystroke timer was cancelled";
}

TEST_F(SongsScreen, EmptyListsSayWhatToDo)
{
  auto home = open<HomeViewModel>(songPageJson({}));
  // Each screen has its own empty text, and only the library shows the upload row.
  EXPECT_EQ(home->emptyText(), QStringLiteral("No songs yet. Upload one!"));
  EXPECT_FALSE(home->uploadRowShown());
  auto library = open<LibraryViewModel>(songPageJson({}));
  EXPECT_EQ(library->emptyText(), QStringLiteral("No favorites yet. Tap the heart on a song to add it here."));
  EXPECT_TRUE(library->uploadRowShown());
}

TEST_F(SongsScreen, AnUnmarkedHeartLeavesTheLibraryAtOnce)
{
  auto library = open<LibraryViewModel>(songPageJson({QStringLiteral("A"), QStringLiteral("B")}, {}, true));
  // The favourite request never answers, yet the row leaves at once.
  peer.script(ScriptedReply::neverAnswer());
  QSignalSpy reset(library->songs(), &QAbstractItemModel::modelReset);
  library->toggleFavorite(0);
  EXPECT_EQ(idsOf(library->songs()->songs()), QStringList{QStringLiteral("B")});
  EXPECT_EQ(reset.count(), 0) << "the row goes alone; the list keeps its place";
}

TEST_F(SongsScreen, AFailedFirstPageIsSaidAtOnceWhileItIsTriedAgain)
{
  // The connection closes, so the first page fails.
  peer.script(ScriptedReply::closeConnection());
  auto home = attachScreen<HomeViewModel>(*container);
  // Said before the first retry is due: the clock has not moved.
  ASSERT_TRUE(runUntil([&] { return home->listState() == QStringLiteral("error"); }));
  EXPECT_FALSE(home->errorText().isEmpty());

  peer.script(ScriptedReply::json(200, songPageJson({QStringLiteral("A")})));
  clock->advance(state::retry::firstDelay);
  ASSERT_TRUE(runUntil([&] { return home->listState() == QStringLiteral("data"); }));
}

TEST_F(SongsScreen, PlayingQueuesTheVisibleSongsAndAFailureIsSaid)
{
  auto home = open<HomeViewModel>(songPageJson({QStringLiteral("A"), QStringLiteral("B")}));
  home->playSong(1);
  ASSERT_TRUE(runUntil([&] { return currentId() == QStringLiteral("B"); }));
  // The queue holds the visible songs in list order, not just the one played.
  EXPECT_EQ(idsOf(container->read(playQueueProvider).songs), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(home->shownSongId(), QStringLiteral("B"));
  ASSERT_TRUE(runUntil([&] { return home->statusOf(QStringLiteral("B")) == static_cast<int>(PlayStatus::playing); }));

  // The player fails to open A's audio, and the error is both shown and logged.
  player->failOpensWith = QStringLiteral("404 Not Found");
  player->failOpensFor = QStringLiteral("/A.ogg");
  home->playSong(0);
  ASSERT_TRUE(runUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages.last(), QStringLiteral("Could not play this song: 404 Not Found"));
  EXPECT_TRUE(log.lines.contains(QStringLiteral("Playback error: 404 Not Found")));
}

TEST_F(SongsScreen, ARefreshReloadsOnlyTheShownListAndSaysSoUntilItsFirstPage)
{
  auto home = open<HomeViewModel>(songPageJson({QStringLiteral("A")}));
  auto library = open<LibraryViewModel>(songPageJson({QStringLiteral("B")}, {}, true));
  const qsizetype before = searches();
  // The reply sends headers and then holds, keeping the refresh in flight.
  peer.script(ScriptedReply::headersThenHold(200, songPageJson({QStringLiteral("A"), QStringLiteral("C")})));
  home->refresh();
  EXPECT_TRUE(home->refreshing());
  // The reload request has gone out while the old list still shows.
  ASSERT_TRUE(runUntil([&] { return searches() == before + 1; }));
  EXPECT_EQ(home->songs()->count(), 1) << "the list stays in place while it reloads";
  // Once the body is released, the refresh ends and the list shows two songs.
  peer.releaseHeld();
  ASSERT_TRUE(runUntil([&] { return !home->refreshing(); }));
  EXPECT_EQ(home->songs()->count(), 2);
  flushEvents();
  EXPECT_EQ(searches(), before + 1) << "the library's list was left alone";
  EXPECT_FALSE(library->refreshing());
}

TEST_F(SongsScreen, OpeningASongShowsItBesideTheListOnWideWindowsAndOnThePlayerOtherwise)
{
  auto home = open<HomeViewModel>(songPageJson({QStringLiteral("A"), QStringLiteral("B")}));
  // On a wide window the song shows beside the list; on a narrow one it opens the player route.
  home->setProperty("wide", true);
  home->openSong(1);
  EXPECT_EQ(home->shownSongId(), QStringLiteral("B"));
  home->setProperty("wide", false);
  home->openSong(0);
  EXPECT_EQ(container->read(appRouterProvider)->location(), QStringLiteral("/player"));
}

}  // namespace
