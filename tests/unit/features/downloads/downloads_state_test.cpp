// The saved songs as the app sees them: starting, cancelling and failing downloads, playing the
// saved copy from disk, and keeping it in step with edits and removals.
#include "features/downloads/viewmodel/downloads.h"
#include "features/downloads/viewmodel/downloads_screen_view_model.h"
#include "features/downloads/viewmodel/playlist_download.h"
#include "features/player/viewmodel/current_song.h"
#include "features/songs/viewmodel/song_menu.h"

#include "core/utils/formatting.h"

#include "support/screen_messages.h"

#include "unit/features/player/player_fixture.h"

#include <QTemporaryDir>

using namespace orvane;
using namespace orvane::testing;

namespace {

const QByteArray audio = QByteArray("saved-audio-").repeated(2000);

struct SavedSongs : SignedInPlayerFixture {
  QTemporaryDir root;

  void SetUp() override
  {
    downloadsStorage = std::make_shared<DownloadsStorage>(root.path(), preferences);
    SignedInPlayerFixture::SetUp();
  }
  std::shared_ptr<Downloads> downloads() { return container->readHolder(downloadsProvider); }
  DownloadsState shown() { return container->read(downloadsProvider); }
  SongModel servedSong(const QString& id)
  {
    SongModel model = song(id);
    model.songUrl = peer.baseUrl() + QStringLiteral("/media/audio/") + id + QStringLiteral(".ogg");
    model.thumbnailUrl = peer.baseUrl() + QStringLiteral("/media/covers/") + id + QStringLiteral(".png");
    return model;
  }
  std::optional<QString> save(const SongModel& model)
  {
    peer.script(ScriptedReply::withType(200, audio, "audio/ogg"));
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
  EXPECT_EQ(finished(downloads()->download(tram)), std::nullopt) << "a saved song is not fetched again";
  EXPECT_EQ(peer.requests().size(), asked);

  finished(current()->playOrToggle(tram));
  ASSERT_FALSE(opens().isEmpty());
  EXPECT_TRUE(opens().last().startsWith(QStringLiteral("open ") + QUrl::fromLocalFile(*path).toString())) << opens().last().toStdString();
}

TEST_F(SavedSongs, ACancelledDownloadSaysNothingAndCanStartAgain)
{
  const SongModel tram = servedSong(QStringLiteral("s1"));
  peer.script(ScriptedReply::headersThenHold(200, audio));
  Pending<std::optional<QString>> first(downloads()->download(tram));
  ASSERT_TRUE(runUntil([&] { return peer.requests().last().path.endsWith(QStringLiteral("s1.ogg")); }));
  EXPECT_TRUE(shown().isDownloading(QStringLiteral("s1")));
  EXPECT_EQ(finished(downloads()->download(tram)), std::nullopt) << "a second start while one runs does nothing";
  downloads()->cancel(QStringLiteral("s1"));
  peer.releaseHeld();
  ASSERT_TRUE(first.finish());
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
  EXPECT_EQ(shown().items.last().song.songName, QStringLiteral("Night Tram (live)"));

  const QString path = *downloads()->audioPathFor(QStringLiteral("s1"));
  finished(downloads()->remove(QStringLiteral("s1")));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(shown().items.size(), 1);
  finished(downloads()->removeAll());
  EXPECT_TRUE(shown().items.isEmpty());
}

struct SongMenuDownloads : SavedSongs, ScreenMessages {
  static QString firstLabel(SongMenuViewModel& menu) { return menu.items().value(0).toMap().value(QStringLiteral("label")).toString(); }
};

TEST_F(SongMenuDownloads, TheMenuDownloadsSaysSoAndThenOffersToRemove)
{
  auto menu = attachScreen<SongMenuViewModel>(*container);
  menu->setSong(QVariant::fromValue(servedSong(QStringLiteral("s1"))));
  EXPECT_EQ(firstLabel(*menu), QStringLiteral("Download for offline"));

  peer.script(ScriptedReply::withType(200, audio, "audio/ogg"));
  peer.script(ScriptedReply::withType(200, "PNG", "image/png"));
  menu->download();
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
  EXPECT_EQ(screen->summary(), QStringLiteral("1 song · ") + formatBytes(audio.size()));
  save(servedSong(QStringLiteral("s2")));
  save(servedSong(QStringLiteral("s3")));
  EXPECT_EQ(screen->summary(), QStringLiteral("3 songs · ") + formatBytes(3 * audio.size()));
  const QVariantList rows = screen->saved();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toMap().value(QStringLiteral("songId")).toString(), QStringLiteral("s3")) << "newest first";
  EXPECT_TRUE(rows[0].toMap().value(QStringLiteral("cover")).toString().startsWith(QStringLiteral("file://")));

  screen->play(1);
  ASSERT_TRUE(runUntil([&] { return currentId() == QStringLiteral("s2"); }));
  EXPECT_TRUE(opens().last().contains(QStringLiteral("file://"))) << "played from the disk";
  EXPECT_TRUE(screen->saved()[1].toMap().value(QStringLiteral("current")).toBool());

  screen->removeAll();
  EXPECT_TRUE(screen->isEmpty());
}

TEST_F(SavedSongs, APlaylistIsSavedTwoAtATimeSkippingSavedSongsAndCountingFailures)
{
  save(servedSong(QStringLiteral("s0")));
  for (const char* id : {"s1", "s3"})
    peer.script(ScriptedReply::withType(200, audio, "audio/ogg").to(QStringLiteral("/media/audio/%1.ogg").arg(QLatin1String(id))));
  peer.script(ScriptedReply::json(404, R"({"detail":"Not Found"})").to(QStringLiteral("/media/audio/s2.ogg")));
  for (const char* id : {"s1", "s3"})
    peer.script(ScriptedReply::json(404, "{}").to(QStringLiteral("/media/covers/%1.png").arg(QLatin1String(id))));
  qsizetype mostAtOnce = 0;
  state::Consumer watching(*container);
  watching.watch(downloadsProvider, [&] { mostAtOnce = std::max(mostAtOnce, container->read(downloadsProvider).active.size()); });

  auto playlist = container->readHolder(playlistDownloadProvider(QStringLiteral("p1")));
  Pending<QString> saving(playlist->start({servedSong(QStringLiteral("s0")), servedSong(QStringLiteral("s1")),
                                           servedSong(QStringLiteral("s2")), servedSong(QStringLiteral("s3"))}));
  EXPECT_TRUE(playlist->state().running);
  EXPECT_EQ(playlist->state().total, 3) << "the saved song is skipped";
  ASSERT_TRUE(saving.finish());
  EXPECT_EQ(saving.value(), QStringLiteral("1 of 3 songs could not be saved."));
  EXPECT_EQ(mostAtOnce, 2);
  EXPECT_FALSE(playlist->state().running);
  EXPECT_EQ(playlist->state().finished, 3);
  EXPECT_TRUE(shown().isDownloaded(QStringLiteral("s1")));
  EXPECT_TRUE(shown().isDownloaded(QStringLiteral("s3")));
  EXPECT_FALSE(shown().isDownloaded(QStringLiteral("s2")));

  Pending<QString> again(playlist->start({servedSong(QStringLiteral("s1"))}));
  ASSERT_TRUE(again.finish());
  EXPECT_EQ(again.value(), QStringLiteral("Every song of this playlist is already on this device."));
}

struct NoDownloadsStore : SignedInPlayerFixture {};

TEST_F(NoDownloadsStore, DownloadsAreNotAvailable)
{
  auto downloads = container->readHolder(downloadsProvider);
  EXPECT_FALSE(downloads->isSupported());
  EXPECT_EQ(finished(downloads->download(song(QStringLiteral("s1")))), QStringLiteral("Downloads are not available here."));
  SongMenuViewModel menu;
  menu.attach(*container);
  menu.setSong(QVariant::fromValue(song(QStringLiteral("s1"))));
  EXPECT_EQ(menu.items().value(0).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Add to playlist"))
      << "no download item where downloads are not available";
}

}  // namespace
