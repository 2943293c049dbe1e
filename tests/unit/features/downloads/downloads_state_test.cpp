// The saved songs as the app sees them: starting, cancelling and failing downloads, playing the
// saved copy from disk, and keeping it in step with edits and removals.
#include "features/auth/viewmodel/account_actions.h"
#include "features/downloads/viewmodel/downloads.h"
#include "features/downloads/viewmodel/downloads_screen_view_model.h"
#include "features/downloads/viewmodel/playlist_download.h"
#include "features/library/viewmodel/song_menu.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/mini_player_view_model.h"
#include "features/songs/viewmodel/song_actions.h"

#include "core/utils/formatting.h"

#include "support/screen_messages.h"

#include "unit/features/player/player_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Repeating the 12-byte chunk 2000 times gives a 24000-byte audio body. The summary test sizes its
// expected text from this.
const QByteArray savedAudio = QByteArray("saved-audio-").repeated(2000);

// Storage is set before the base SetUp, so the container built there picks up the temporary
// folder. NoDownloadsStore leaves it unset.
struct SavedSongs : SignedInPlayerFixture {
  QTemporaryDir root;

  void SetUp() override
  {
    downloadsStorage = std::make_shared<DownloadsStorage>(root.path(), preferences);
    SignedInPlayerFixture::SetUp();
  }
  std::shared_ptr<Downloads> downloads() { return container->readHolder(downloadsProvider); }
  DownloadsState shown() { return container->read(downloadsProvider); }
  // Points the audio and cover URLs at the peer, at /media/audio/<id>.ogg and
  // /media/covers/<id>.png, so downloads hit the scripted replies.
  SongModel servedSong(const QString& id)
  {
    SongModel model = song(id);
    model.songUrl = peer.baseUrl() + QStringLiteral("/media/audio/") + id + QStringLiteral(".ogg");
    model.thumbnailUrl = peer.baseUrl() + QStringLiteral("/media/covers/") + id + QStringLiteral(".png");
    return model;
  }
  // Scripts an audio reply, then a cover reply, and waits for the download. It returns nullopt on
  // success or the message shown to the user.
  std::optional<QString> save(const SongModel& model)
  {
    peer.script(ScriptedReply::withType(200, savedAudio, "audio/ogg"));
    peer.script(ScriptedReply::withType(200, "PNG", "image/png"));
    return finished(downloads()->download(model));
  }
};

TEST_F(SavedSongs, ASavedSongIsListedAndPlaysFromTheDisk)
{
  const SongModel tram = servedSong(QStringLiteral("s1"));
  EXPECT_EQ(save(tram), std::nullopt);
  ASSERT_TRUE(shown().isDownloaded(QStringLiteral("s1")));
  EXPECT_TRUE(shown().active.isEmpty());
  const std::optional<QString> path = downloads()->audioPathFor(QStringLiteral("s1"));
  ASSERT_TRUE(path);

  const qsizetype asked = peer.requests().size();
  // Downloading a song that is already saved succeeds without a request, so the request count does
  // not change.
  EXPECT_EQ(finished(downloads()->download(tram)), std::nullopt) << "a saved song is not fetched again";
  EXPECT_EQ(peer.requests().size(), asked);

  finished(current()->playOrToggle(tram));
  ASSERT_FALSE(opens().isEmpty());
  // Each entry in opens() starts with "open " followed by the URL. The saved file's URL must come
  // first.
  EXPECT_TRUE(opens().last().startsWith(QStringLiteral("open ") + QUrl::fromLocalFile(*path).toString())) << opens().last().toStdString();
  MiniPlayerViewModel mini;
  mini.attach(*container);
  EXPECT_TRUE(mini.thumbnailUrl().isLocalFile()) << "the saved cover shows offline, not the server's";
  EXPECT_TRUE(player->item.artwork.isLocalFile());
}

TEST_F(SavedSongs, TheSongWaitingBehindFollowsItsSavedCopy)
{
  const SongModel first = servedSong(QStringLiteral("s1"));
  const SongModel second = servedSong(QStringLiteral("s2"));
  ASSERT_EQ(save(second), std::nullopt);
  queue()->setQueue({first, second});
  finished(current()->playOrToggle(first));
  // The preload hint for the next song in the queue points at its saved file.
  ASSERT_TRUE(player->hint && player->hint->source.isLocalFile());

  finished(downloads()->remove(QStringLiteral("s2")));
  // Once the file is removed, the hint falls back to the stream URL. Saving again or removing
  // everything moves it back and forth in step.
  EXPECT_EQ(player->hint->source, QUrl(second.songUrl)) << "no hint to a file that is gone";
  ASSERT_EQ(save(second), std::nullopt);
  EXPECT_TRUE(player->hint->source.isLocalFile());
  finished(downloads()->removeAll());
  EXPECT_EQ(player->hint->source, QUrl(second.songUrl));
}

TEST_F(SavedSongs, ACancelledDownloadSaysNothingAndCanStartAgain)
{
  const SongModel tram = servedSong(QStringLiteral("s1"));
  // Holding the body after the headers keeps the download running until releaseHeld.
  peer.script(ScriptedReply::headersThenHold(200, savedAudio));
  Pending<std::optional<QString>> first(downloads()->download(tram));
  ASSERT_TRUE(runUntil([&] { return peer.requests().last().path.endsWith(QStringLiteral("s1.ogg")); }));
  EXPECT_TRUE(shown().isDownloading(QStringLiteral("s1")));
  // A second start for a song already downloading returns nullopt at once and adds no work.
  EXPECT_EQ(finished(downloads()->download(tram)), std::nullopt) << "a second start while one runs does nothing";
  downloads()->cancel(QStringLiteral("s1"));
  peer.releaseHeld();
  ASSERT_TRUE(first.finish());
  // Cancelling produces no message. The song ends neither downloading nor saved, and a later save
  // starts from scratch.
  EXPECT_EQ(first.value(), std::nullopt);
  EXPECT_FALSE(shown().isDownloading(QStringLiteral("s1")));
  EXPECT_FALSE(shown().isDownloaded(QStringLiteral("s1")));

  EXPECT_EQ(save(tram), std::nullopt);
  EXPECT_TRUE(shown().isDownloaded(QStringLiteral("s1")));
}

TEST_F(SavedSongs, FailuresGiveTheirMessage)
{
  peer.script(ScriptedReply::json(404, R"({"detail":"Not Found"})"));
  EXPECT_EQ(finished(downloads()->download(servedSong(QStringLiteral("s1")))),
            QStringLiteral("The server could not send this song (404)."));
  SongModel odd = servedSong(QStringLiteral("s2"));
  // An id containing "../" is refused with a general message. Nothing is listed or left active
  // afterwards.
  odd.id = QStringLiteral("../s2");
  EXPECT_EQ(finished(downloads()->download(odd)), QStringLiteral("Could not download this song."));
  EXPECT_TRUE(shown().items.isEmpty());
  EXPECT_TRUE(shown().active.isEmpty());
}

TEST_F(SavedSongs, EditsAndRemovalsReachTheSavedCopies)
{
  SongModel tram = servedSong(QStringLiteral("s1"));
  save(tram);
  save(servedSong(QStringLiteral("s2")));
  tram.songName = QStringLiteral("Night Tram (live)");
  finished(downloads()->replaceSong(tram));
  ASSERT_EQ(shown().items.size(), 2);
  // The list is newest first, so s1, which was saved before s2, is the last item.
  EXPECT_EQ(shown().items.last().song.songName, QStringLiteral("Night Tram (live)"));

  const QString path = *downloads()->audioPathFor(QStringLiteral("s1"));
  finished(downloads()->remove(QStringLiteral("s1")));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(shown().items.size(), 1);
  finished(downloads()->removeAll());
  EXPECT_TRUE(shown().items.isEmpty());
}

// Songs and auth know nothing of downloads: only the listeners wired at start-up bring an edit, a
// deletion or a deleted account to the saved copies.
TEST_F(SavedSongs, SongAndAccountActionsReachTheSavedCopiesOnDisk)
{
  save(servedSong(QStringLiteral("s1")));
  save(servedSong(QStringLiteral("s2")));
  const QString deletedSong = *downloads()->audioPathFor(QStringLiteral("s1"));
  const QString keptSong = *downloads()->audioPathFor(QStringLiteral("s2"));
  auto songActions = container->read(songActionsProvider);

  // Only the artist changes in this edit; the other fields of SongChanges are left empty.
  peer.script(ScriptedReply::json(200, R"({"id":"s2","artist":"New Artist"})"));
  const SongChanges newArtist{{}, QStringLiteral("New Artist"), {}, {}};
  EXPECT_EQ(finished(songActions->edit(servedSong(QStringLiteral("s2")), newArtist)), std::nullopt);
  // The edit reaches the saved copy through a listener, so the test waits instead of reading at
  // once.
  ASSERT_TRUE(runUntil([&] {
    const QList<DownloadedSong> items = shown().items;
    return std::any_of(items.begin(), items.end(), [](const DownloadedSong& item) {
      return item.song.id == QStringLiteral("s2") && item.song.artist == QStringLiteral("New Artist");
    });
  }));

  peer.script(ScriptedReply::empty(204));
  EXPECT_EQ(finished(songActions->remove(servedSong(QStringLiteral("s1")))), std::nullopt);
  EXPECT_FALSE(QFile::exists(deletedSong));
  EXPECT_FALSE(shown().isDownloaded(QStringLiteral("s1")));
  EXPECT_TRUE(QFile::exists(keptSong));

  peer.script(ScriptedReply::empty(204));
  // Deleting the account removes the saved files that are still on the device.
  EXPECT_EQ(finished(container->read(accountActionsProvider)->deleteAccount(QStringLiteral("pw"))), std::nullopt);
  EXPECT_FALSE(QFile::exists(keptSong)) << "a deleted account's songs leave the device";
}

TEST_F(SavedSongs, ASavedCopyThatDoesNotOpenGivesWayToTheStream)
{
  const SongModel tram = servedSong(QStringLiteral("s1"));
  save(tram);
  // Every open of a local file fails with this error, which forces a fallback to the stream.
  player->failOpensFor = QStringLiteral("file://");
  player->failOpensWith = QStringLiteral("Invalid data found when processing input");
  finished(current()->playOrToggle(tram));
  // Exactly two opens happen: first the saved file, then the stream. The song keeps playing and
  // the failure is logged with the player's error.
  ASSERT_EQ(opens().size(), 2);
  EXPECT_TRUE(opens()[0].contains(QStringLiteral("file://")));
  EXPECT_TRUE(opens()[1].startsWith(QStringLiteral("open ") + tram.songUrl)) << opens()[1].toStdString();
  EXPECT_EQ(currentId(), QStringLiteral("s1"));
  EXPECT_TRUE(player->currentState.playing);
  EXPECT_TRUE(log.lines.contains(QStringLiteral("Could not play the saved file: Invalid data found when processing input")))
      << log.lines.join(u'\n').toStdString();
}

// A full disk or a read-only home: the list of saved songs cannot be written.
TEST_F(SavedSongs, AnUnwritableIndexNeitherFailsWhatRecordedItNorLeavesStrayFiles)
{
  const SongModel tram = servedSong(QStringLiteral("s1"));
  save(tram);
  const QString path = *downloads()->audioPathFor(QStringLiteral("s1"));
  // From here on every preference write fails. The saved-song index is among them, since storage
  // was built on these preferences.
  preferences.failWrites = true;

  // Playing records history, which cannot be written now; the song must play anyway.
  EXPECT_NO_THROW(finished(current()->playOrToggle(tram))) << "the history cannot be written; the song plays";
  EXPECT_TRUE(player->currentState.playing);
  SongModel renamed = tram;
  renamed.songName = QStringLiteral("Night Tram (live)");
  EXPECT_NO_THROW(finished(downloads()->replaceSong(renamed)));
  EXPECT_EQ(shown().items.value(0).song.songName, QStringLiteral("Night Tram (live)"));
  EXPECT_NO_THROW(finished(downloads()->remove(QStringLiteral("s1"))));
  // The audio file is gone and the list is empty even though the index could not be rewritten.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(shown().items.isEmpty());

  // A new save fails with the room message, and no file, part or whole, is left in the folder.
  EXPECT_EQ(save(servedSong(QStringLiteral("s2"))), QStringLiteral("Could not save the song. Is there room on this device?"));
  const QString folder = QFileInfo(path).absolutePath();
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << QDir(folder).entryList(QDir::Files).join(u' ').toStdString();
}

TEST_F(SavedSongs, RemovingEverythingWhileADownloadRunsStopsItQuietly)
{
  save(servedSong(QStringLiteral("s1")));
  const QString folder = QFileInfo(*downloads()->audioPathFor(QStringLiteral("s1"))).absolutePath();
  peer.script(ScriptedReply::headersThenHold(200, savedAudio));
  // The s2 download is held mid-body while removeAll runs.
  Pending<std::optional<QString>> running(downloads()->download(servedSong(QStringLiteral("s2"))));
  ASSERT_TRUE(runUntil([&] { return peer.requests().last().path.endsWith(QStringLiteral("s2.ogg")); }));
  finished(downloads()->removeAll());
  peer.releaseHeld();
  ASSERT_TRUE(running.finish());
  // The stopped download returns nullopt rather than the room message, and leaves no files behind.
  EXPECT_EQ(running.value(), std::nullopt) << "stopped, not failed for want of room";
  EXPECT_TRUE(shown().items.isEmpty());
  EXPECT_TRUE(shown().active.isEmpty());
  EXPECT_FALSE(QDir(folder).exists() && !QDir(folder).isEmpty()) << "nothing of the stopped download is left";
}

TEST_F(SavedSongs, APlaylistBeingSavedStopsWhenTheUserChanges)
{
  // Both audio replies are held, filling both download places; s3 can only start once one of them
  // frees up.
  for (const char* id : {"s1", "s2"})
    peer.script(ScriptedReply::headersThenHold(200, savedAudio).to(QStringLiteral("/media/audio/%1.ogg").arg(QLatin1String(id))));
  auto playlist = container->readHolder(playlistDownloadProvider(QStringLiteral("p1")));
  Pending<QString> saving(playlist->start({servedSong(QStringLiteral("s1")), servedSong(QStringLiteral("s2")),
                                           servedSong(QStringLiteral("s3"))}));
  // Two at a time: s3 waits for a free place, which comes only after the user changed.
  const auto fetched = [&](const QString& id) {
    return std::any_of(peer.requests().begin(), peer.requests().end(),
                       [&](const RecordedRequest& request) { return request.path.endsWith(id + QStringLiteral(".ogg")); });
  };
  ASSERT_TRUE(runUntil([&] { return fetched(QStringLiteral("s1")) && fetched(QStringLiteral("s2")); }));
  // The user changes while s1 and s2 are held. Releasing them must not lead to s3 being fetched.
  signInAs(QStringLiteral("u2"));
  peer.releaseHeld();
  ASSERT_TRUE(saving.finish());
  flushEvents();
  EXPECT_FALSE(fetched(QStringLiteral("s3"))) << "nothing more is fetched after the change";
  EXPECT_TRUE(shown().items.isEmpty()) << "the new user's downloads are untouched";
  // Nothing is written into the new user's storage either.
  EXPECT_TRUE(downloadsStorage->list(QStringLiteral("u2")).isEmpty());
}

TEST_F(SavedSongs, ADownloadOfTheSameUserBeforeASignOutKeepsItsPartFileToItself)
{
  peer.script(ScriptedReply::headersThenHold(200, savedAudio).to(QStringLiteral("/media/audio/s1.ogg")));
  peer.script(ScriptedReply::withType(200, "PNG", "image/png").to(QStringLiteral("/media/covers/s1.png")));
  auto first = start(downloads()->download(servedSong(QStringLiteral("s1"))));
  const auto audioRequests = [&] {
    return std::count_if(peer.requests().begin(), peer.requests().end(),
                         [](const RecordedRequest& request) { return request.path.endsWith(QStringLiteral("s1.ogg")); });
  };
  ASSERT_TRUE(runUntil([&] { return audioRequests() == 1; }));
  // Signing out and back in as the same user while the first download is still held.
  signInAs(QStringLiteral("u2"));
  signInAs(QStringLiteral("u1"));

  // A second download of the same song is refused while the first is still writing its part file.
  EXPECT_EQ(finished(downloads()->download(servedSong(QStringLiteral("s1")))),
            QStringLiteral("This song is still being saved. Try again in a moment."));
  peer.releaseHeld();
  ASSERT_TRUE(first.finish());
  EXPECT_EQ(first.value(), std::nullopt);
  // Only one audio request was made, and the single saved file has the full 24000 bytes.
  EXPECT_EQ(audioRequests(), 1);
  const QList<DownloadedSong> saved = downloadsStorage->list(QStringLiteral("u1"));
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(QFileInfo(*downloadsStorage->audioFile(QStringLiteral("u1"), saved.first())).size(), savedAudio.size());

  peer.script(ScriptedReply::withType(200, savedAudio, "audio/ogg"));
  peer.script(ScriptedReply::withType(200, "PNG", "image/png"));
  EXPECT_EQ(finished(downloads()->download(servedSong(QStringLiteral("s2")))), std::nullopt) << "other songs save as usual";
}

// Adds ScreenMessages for the shown messages and says. firstLabel reads the label of the menu's
// first item.
struct SongMenuDownloads : SavedSongs, ScreenMessages {
  static QString firstLabel(SongMenuViewModel& menu) { return menu.items().value(0).toMap().value(QStringLiteral("label")).toString(); }
};

TEST_F(SongMenuDownloads, TheMenuDownloadsSaysSoAndThenOffersToRemove)
{
  auto menu = attachScreen<SongMenuViewModel>(*container);
  menu->setSong(QVariant::fromValue(servedSong(QStringLiteral("s1"))));
  EXPECT_EQ(firstLabel(*menu), QStringLiteral("Download for offline"));

  peer.script(ScriptedReply::withType(200, savedAudio, "audio/ogg"));
  peer.script(ScriptedReply::withType(200, "PNG", "image/png"));
  menu->download();
  // The first message names the song by its title, then says waits for the saved notice.
  EXPECT_EQ(messages.value(0), QStringLiteral("Downloading \"Song s1\"..."));
  ASSERT_TRUE(says(QStringLiteral("Saved on this device")));
  EXPECT_EQ(firstLabel(*menu), QStringLiteral("Remove download"));

  menu->removeDownload();
  ASSERT_TRUE(says(QStringLiteral("Removed from this device")));
  EXPECT_EQ(firstLabel(*menu), QStringLiteral("Download for offline"));
}

TEST_F(SongMenuDownloads, TheScreenSumsUpPlaysAndRemoves)
{
  auto screen = attachScreen<DownloadsScreenViewModel>(*container);
  EXPECT_TRUE(screen->isEmpty());
  save(servedSong(QStringLiteral("s1")));
  // One song of 24000 bytes; with three songs the summary shows three times that size, 72000
  // bytes.
  EXPECT_EQ(screen->summary(), QStringLiteral("1 song · ") + formatBytes(savedAudio.size()));
  save(servedSong(QStringLiteral("s2")));
  save(servedSong(QStringLiteral("s3")));
  EXPECT_EQ(screen->summary(), QStringLiteral("3 songs · ") + formatBytes(3 * savedAudio.size()));
  const QList<QVariantMap> rows = screen->saved();
  ASSERT_EQ(rows.size(), 3);
  // Rows are newest first, so s3 leads and row 1 is s2.
  EXPECT_EQ(rows[0].value(QStringLiteral("songId")).toString(), QStringLiteral("s3")) << "newest first";
  EXPECT_TRUE(rows[0].value(QStringLiteral("cover")).toString().startsWith(QStringLiteral("file://")));
  EXPECT_EQ(screen->savedModel()->rows(), rows);

  // The list keeps its place: what changes is told row by row, never as a new list.
  QSignalSpy rebuilt(screen->savedModel(), &QAbstractItemModel::modelReset);
  QSignalSpy removed(screen->savedModel(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy changedRows(screen->savedModel(), &QAbstractItemModel::dataChanged);
  // Row 1 is s2, so playing it must make s2 current, played from its saved file.
  screen->play(1);
  ASSERT_TRUE(runUntil([&] { return currentId() == QStringLiteral("s2"); }));
  EXPECT_TRUE(opens().last().contains(QStringLiteral("file://"))) << "played from the disk";
  EXPECT_TRUE(screen->saved()[1].value(QStringLiteral("current")).toBool());
  EXPECT_TRUE(runUntil([&] { return screen->savedModel()->rows()[1].value(QStringLiteral("current")).toBool(); }));
  EXPECT_EQ(rebuilt.size(), 0);
  EXPECT_EQ(removed.size(), 0);
  ASSERT_FALSE(changedRows.isEmpty());
  // Playing changes only row 1's current flag. No reset or removal happens, and every dataChanged
  // names row 1.
  for (const QList<QVariant>& change : changedRows)
    EXPECT_EQ(change[0].toModelIndex().row(), 1) << "only the row that began to play";

  screen->removeAll();
  EXPECT_TRUE(screen->isEmpty());
}

TEST_F(SavedSongs, APlaylistIsSavedTwoAtATimeSkippingSavedSongsAndCountingFailures)
{
  // s0 is saved first, so the playlist below skips it. s2's audio fails, and the covers of s1 and
  // s3 return 404.
  save(servedSong(QStringLiteral("s0")));
  for (const char* id : {"s1", "s3"})
    peer.script(ScriptedReply::withType(200, savedAudio, "audio/ogg").to(QStringLiteral("/media/audio/%1.ogg").arg(QLatin1String(id))));
  peer.script(ScriptedReply::json(404, R"({"detail":"Not Found"})").to(QStringLiteral("/media/audio/s2.ogg")));
  for (const char* id : {"s1", "s3"})
    peer.script(ScriptedReply::json(404, "{}").to(QStringLiteral("/media/covers/%1.png").arg(QLatin1String(id))));
  qsizetype mostAtOnce = 0;
  state::Consumer watching(*container);
  // Records the largest number of downloads active at once, seen on every change of the downloads
  // state.
  watching.watch(downloadsProvider, [&] { mostAtOnce = std::max(mostAtOnce, container->read(downloadsProvider).active.size()); });

  auto playlist = container->readHolder(playlistDownloadProvider(QStringLiteral("p1")));
  Pending<QString> saving(playlist->start({servedSong(QStringLiteral("s0")), servedSong(QStringLiteral("s1")),
                                           servedSong(QStringLiteral("s2")), servedSong(QStringLiteral("s3"))}));
  EXPECT_TRUE(playlist->state().running);
  EXPECT_EQ(playlist->state().total, 3) << "the saved song is skipped";
  ASSERT_TRUE(saving.finish());
  // Only s2 fails out of the three attempted. The missing covers do not count as failures, since
  // s1 and s3 end up saved.
  EXPECT_EQ(saving.value(), QStringLiteral("1 of 3 songs could not be saved."));
  EXPECT_EQ(mostAtOnce, 2);
  EXPECT_FALSE(playlist->state().running);
  EXPECT_EQ(playlist->state().finished, 3);
  EXPECT_TRUE(shown().isDownloaded(QStringLiteral("s1")));
  EXPECT_TRUE(shown().isDownloaded(QStringLiteral("s3")));
  EXPECT_FALSE(shown().isDownloaded(QStringLiteral("s2")));

  // When every song is already saved, start finishes at once with this message.
  Pending<QString> again(playlist->start({servedSong(QStringLiteral("s1"))}));
  ASSERT_TRUE(again.finish());
  EXPECT_EQ(again.value(), QStringLiteral("Every song of this playlist is already on this device."));
}

// Leaves downloadsStorage unset, so the downloads feature reports itself unsupported.
struct NoDownloadsStore : SignedInPlayerFixture {};

TEST_F(NoDownloadsStore, DownloadsAreNotAvailable)
{
  auto downloads = container->readHolder(downloadsProvider);
  EXPECT_FALSE(downloads->isSupported());
  EXPECT_EQ(finished(downloads->download(song(QStringLiteral("s1")))), QStringLiteral("Downloads are not available here."));
  SongMenuViewModel menu;
  menu.attach(*container);
  menu.setSong(QVariant::fromValue(song(QStringLiteral("s1"))));
  // Without downloads, the first menu item is "Add to playlist" instead of a download entry.
  EXPECT_EQ(menu.items().value(0).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Add to playlist"))
      << "no download item where downloads are not available";
}

}  // namespace
