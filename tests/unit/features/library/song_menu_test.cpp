/*
 * Tests the song menu: which actions a user is offered, given ownership, sharing, download state
 * and playlist context; how the edit form checks names and works out only the changed fields; the
 * snackbar text that share, stop sharing, save and delete end with against a scripted server; and
 * how the edit dialog loads, retries and lets go of a song's lyrics. The two fixtures build on the
 * signed-in player fixture and use its peer, container and virtual clock.
 */
#include "features/songs/viewmodel/edit_song.h"
#include "features/songs/viewmodel/song_lyrics.h"
#include "features/library/viewmodel/song_menu.h"

#include "features/auth/viewmodel/current_user_notifier.h"

#include "../player/player_fixture.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using Action = SongMenuAction;

// A fixed colour gives the colour-change test a known starting value.
SongModel songOwned(bool owner, bool shared)
{
  SongModel song = PlayerFixture::song(QStringLiteral("A"));
  song.isOwner = owner;
  song.isShared = shared;
  song.color = QColor(0x12, 0x34, 0x56);
  return song;
}

TEST(SongMenuActions, OfferWhatThisUserMayDoInMenuOrder)
{
  // From these cases: the first flag alone offers download, the third adds cancelDownload, the
  // second adds removeDownload, and an empty struct offers no download item. The last argument
  // adds removeFromPlaylist, ownership adds edit, share and remove, and sharing adds stopSharing,
  // always in the order listed here.
  EXPECT_EQ(songMenuActions(songOwned(false, false), {true, false, false}, false),
            (QList<Action>{Action::download, Action::addToPlaylist}));
  EXPECT_EQ(songMenuActions(songOwned(false, false), {}, false), QList<Action>{Action::addToPlaylist})
      << "no download item where downloads are not supported";
  EXPECT_EQ(songMenuActions(songOwned(true, true), {true, false, true}, true),
            (QList<Action>{Action::cancelDownload, Action::addToPlaylist, Action::removeFromPlaylist, Action::stopSharing,
                           Action::edit, Action::share, Action::remove}));
  EXPECT_EQ(songMenuActions(songOwned(true, false), {true, true, false}, false),
            (QList<Action>{Action::removeDownload, Action::addToPlaylist, Action::edit, Action::share, Action::remove}));
}

TEST(EditSong, NameAndArtistAreRequiredAndAsLongAsTheServerTakes)
{
  // Length is measured after trimming: 201 x's plus spaces is too long, and 200 plus spaces
  // passes.
  EXPECT_EQ(requiredProblem(QStringLiteral("Song name"), QStringLiteral("   ")), QStringLiteral("Song name is missing"));
  EXPECT_EQ(requiredProblem(QStringLiteral("Song name"), u' ' + QString(201, u'x') + u' '),
            QStringLiteral("Song name is too long (at most 200)"));
  EXPECT_EQ(requiredProblem(QStringLiteral("Artist name"), u' ' + QString(200, u'x') + u' '), std::nullopt)
      << "a name the upload took stays editable";
}

TEST(EditSong, OnlyChangedFieldsAreSent)
{
  const SongModel song = [] {
    SongModel s = songOwned(true, false);
    s.songName = QStringLiteral("Night Tram");
    s.artist = QStringLiteral("Mira");
    return s;
  }();
  const QColor same = song.color;
  // Arguments are the song, then the edited name, artist, colour and lyrics, then the lyrics as
  // loaded. When nothing differs after trimming there is no change, and " la " against loaded "la"
  // is unchanged.
  EXPECT_FALSE(songChangesOf(song, QStringLiteral(" Night Tram "), QStringLiteral("Mira"), same, QStringLiteral(" la "),
                             QStringLiteral("la"))
                   .has_value())
      << "spaces around unchanged fields are no change";
  // Only the trimmed artist differs; with no loaded lyrics the new words are not sent.
  const auto artistOnly = songChangesOf(song, QStringLiteral("Night Tram"), QStringLiteral(" Mira Vale"), same,
                                        QStringLiteral("new words"), std::nullopt);
  ASSERT_TRUE(artistOnly.has_value());
  EXPECT_EQ(artistOnly->artist, QStringLiteral("Mira Vale"));
  EXPECT_EQ(artistOnly->lyrics, std::nullopt) << "lyrics that never loaded cannot change";
  EXPECT_EQ(artistOnly->songName, std::nullopt);
  // A colour change comes back as lower-case hex with no leading "#".
  const auto colour = songChangesOf(song, song.songName, song.artist, QColor(0xFF, 0x00, 0x00), {}, QString());
  ASSERT_TRUE(colour.has_value());
  EXPECT_EQ(colour->hexCode, QStringLiteral("ff0000"));
}

// menuFor gathers every snackbar text and attaches the menu to the container before its song is
// set.
struct SongMenu : SignedInPlayerFixture {
  QStringList messages;
  std::unique_ptr<SongMenuViewModel> menuFor(const SongModel& song)
  {
    auto menu = std::make_unique<SongMenuViewModel>();
    QObject::connect(menu.get(), &ViewModel::snackbar, [this](const QString& text) { messages << text; });
    menu->attach(*container);
    menu->setSong(QVariant::fromValue(song));
    return menu;
  }
};

TEST_F(SongMenu, ShareCopiesTheLinkAndEveryActionSaysHowItWent)
{
  auto menu = menuFor(songOwned(true, false));
  // Each step waits for one more message, so every action is checked for its own outcome.
  peer.script(ScriptedReply::json(200, R"({"url":"https://music.example.test/s/x"})"));
  menu->share();
  ASSERT_TRUE(runUntil([&] { return messages.size() == 1; }));
  EXPECT_EQ(clipboard->text, QStringLiteral("https://music.example.test/s/x"));
  EXPECT_EQ(messages.last(), QStringLiteral("Link copied. Anyone with it can listen."));

  // A server error's detail ends up in the message.
  peer.script(ScriptedReply::json(500, R"({"detail":"Broken"})"));
  menu->share();
  ASSERT_TRUE(runUntil([&] { return messages.size() == 2; }));
  EXPECT_EQ(messages.last(), QStringLiteral("Could not create the link: Broken"));

  peer.script(ScriptedReply::empty(204));
  menu->stopSharing();
  ASSERT_TRUE(runUntil([&] { return messages.size() == 3; }));
  EXPECT_EQ(messages.last(), QStringLiteral("The link no longer works"));

  peer.script(ScriptedReply::json(200, R"({"id":"A","song_name":"Renamed"})"));
  menu->saveChanges({{QStringLiteral("songName"), QStringLiteral("Renamed")}});
  ASSERT_TRUE(runUntil([&] { return messages.size() == 4; }));
  EXPECT_EQ(messages.last(), QStringLiteral("Song updated"));
  // Only the changed field is sent, under the server's snake_case name.
  EXPECT_EQ(peer.requests().last().body, R"({"song_name":"Renamed"})");

  peer.script(ScriptedReply::empty(204));
  menu->remove();
  ASSERT_TRUE(runUntil([&] { return messages.size() == 5; }));
  EXPECT_EQ(messages.last(), QStringLiteral("Song deleted"));
}

struct EditDialog : SignedInPlayerFixture {
  std::unique_ptr<EditSongDialogModel> dialog;
  SongModel withLyrics = [] {
    SongModel song = songOwned(true, false);
    song.hasLyrics = true;
    return song;
  }();

  // The dialog is made after the base setup, and TearDown destroys it before the base teardown,
  // while the container it is attached to still exists.
  void SetUp() override
  {
    SignedInPlayerFixture::SetUp();
    dialog = std::make_unique<EditSongDialogModel>();
    dialog->attach(*container);
  }
  void TearDown() override
  {
    dialog.reset();
    SignedInPlayerFixture::TearDown();
  }
  qsizetype lyricsRequests() const
  {
    // Counts requests whose path ends in "/lyrics".
    return std::count_if(peer.requests().begin(), peer.requests().end(),
                         [](const RecordedRequest& request) { return request.path.endsWith(QStringLiteral("/lyrics")); });
  }
};

TEST_F(EditDialog, AFailedLoadOfTheLyricsIsSaidAtOnceWhileItIsTriedAgain)
{
  peer.script(ScriptedReply::json(500, R"({"detail":"Busy"})"));
  dialog->setSong(QVariant::fromValue(withLyrics));
  // The loading hint appears as soon as the song is set.
  EXPECT_EQ(dialog->lyricsHint(), QStringLiteral("Loading the lyrics..."));
  ASSERT_TRUE(runUntil([&] { return !dialog->lyricsError().isEmpty(); }));
  EXPECT_EQ(dialog->lyricsHint(), QStringLiteral("Could not load the lyrics"));
  EXPECT_EQ(lyricsRequests(), 1) << "said after the first attempt";

  peer.script(ScriptedReply::json(200, R"({"lyrics":"la la"})"));
  // After the first retry delay the second request succeeds.
  clock->advance(state::retry::firstDelay);
  ASSERT_TRUE(runUntil([&] { return dialog->lyricsReady(); }));
  EXPECT_EQ(dialog->lyrics(), QStringLiteral("la la"));
}

TEST_F(EditDialog, AClosedDialogLetsTheLyricsGo)
{
  peer.script(ScriptedReply::json(200, R"({"lyrics":"la la"})"));
  dialog->setSong(QVariant::fromValue(withLyrics));
  ASSERT_TRUE(runUntil([&] { return dialog->lyricsReady(); }));
  // After release, invalidating the lyrics must not start another fetch, so the count stays at
  // one.
  dialog->release();
  // What a later edit of the song does.
  container->invalidate(songLyricsProvider(withLyrics.id));
  flushEvents();
  EXPECT_EQ(lyricsRequests(), 1);
}

}  // namespace
