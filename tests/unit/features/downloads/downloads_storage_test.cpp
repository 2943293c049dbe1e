// The saved songs' folder and index: order, replacement, removal, entries that do not read, and
// ids that must never form a path.
#include "features/downloads/repositories/downloads_storage.h"

#include "support/fakes/fake_preferences.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Each test gets a fresh temporary root and an empty preferences store, and the storage is built
// over both; root and preferences are declared first because the store's initializer reads them.
struct Storage : ::testing::Test {
  QTemporaryDir root;
  FakePreferences preferences;
  DownloadsStorage store{root.path(), preferences};
  // The user whose folder and index the tests use; the index key "downloads_u1" checked below is
  // built from this id.
  const QString user = QStringLiteral("u1");

  // A saved song with its audio file on disk, saved at the given minute.
  DownloadedSong saved(const QString& songId, int minute, bool withCover = false)
  {
    // Bytes and time both follow the minute, so order and replacement checks can tell saves apart:
    // minute 4 gives bytes 1004 and 10:04 UTC.
    DownloadedSong record;
    record.song.id = songId;
    record.song.songName = songId.toUpper();
    record.audioFile = songId + QStringLiteral(".mp3");
    if (withCover)
      record.thumbnailFile = songId + QStringLiteral(".thumb.jpg");
    record.bytes = 1000 + minute;
    // The instant is kept in local time, and the read-back test expects that same instant back
    // from the index.
    record.downloadedAt = QDateTime(QDate(2026, 12, 1), QTime(10, minute), Qt::UTC).toLocalTime();
    // The user's folder must exist before the files are opened for writing; dirFor is dereferenced
    // because "u1" is a plain name.
    QDir().mkpath(*store.dirFor(user));
    // Writes the audio file and, when a cover was asked for, the thumbnail; a file with no path is
    // skipped.
    for (const std::optional<QString>& file : {store.audioFile(user, record), store.thumbnailFile(user, record)}) {
      if (file) {
        QFile out(*file);
        out.open(QIODevice::WriteOnly);
        out.write("bytes");
      }
    }
    return record;
  }
  // The ids in list order, so one comparison checks both content and order.
  QStringList ids() const
  {
    QStringList result;
    for (const DownloadedSong& record : store.list(user))
      result << record.song.id;
    return result;
  }
};

TEST_F(Storage, ListsNewestFirstAndASecondSaveMovesTheSongToTheFront)
{
  store.save(user, saved(QStringLiteral("a"), 1));
  store.save(user, saved(QStringLiteral("b"), 2));
  store.save(user, saved(QStringLiteral("c"), 3));
  EXPECT_EQ(ids(), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
  // A second save of "a" replaces its entry instead of adding one and puts it first as the newest;
  // bytes 1004 shows the later record won.
  store.save(user, saved(QStringLiteral("a"), 4));
  EXPECT_EQ(ids(), (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));
  EXPECT_EQ(store.list(user).first().bytes, 1004);

  // Index 1 is "c"; replaceSong changes the entry where it stands, so the order stays a, c, b.
  DownloadedSong renamed = store.list(user)[1];
  renamed.song.songName = QStringLiteral("Renamed");
  store.replaceSong(user, renamed);
  EXPECT_EQ(store.list(user)[1].song.songName, QStringLiteral("Renamed"));
  EXPECT_EQ(ids(), (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));
  // Indexes are kept per user, so another id sees nothing.
  EXPECT_TRUE(store.list(QStringLiteral("someone-else")).isEmpty());
}

TEST_F(Storage, RecordsReadBackAsTheyWereSaved)
{
  const DownloadedSong record = saved(QStringLiteral("a"), 7, true);
  store.save(user, record);
  const DownloadedSong read = store.list(user).value(0);
  EXPECT_EQ(read.song.id, QStringLiteral("a"));
  EXPECT_EQ(read.audioFile, record.audioFile);
  EXPECT_EQ(read.thumbnailFile, record.thumbnailFile);
  EXPECT_EQ(read.bytes, record.bytes);
  EXPECT_EQ(read.downloadedAt, record.downloadedAt);
}

TEST_F(Storage, RemovingDeletesTheFilesAndTheRecord)
{
  const DownloadedSong a = saved(QStringLiteral("a"), 1, true);
  store.save(user, a);
  store.save(user, saved(QStringLiteral("b"), 2));
  store.remove(user, QStringLiteral("a"));
  EXPECT_EQ(ids(), QStringList{QStringLiteral("b")});
  EXPECT_FALSE(QFile::exists(*store.audioFile(user, a)));
  EXPECT_FALSE(QFile::exists(*store.thumbnailFile(user, a)));

  // removeAll clears the files, the user's folder and the index key in preferences.
  store.removeAll(user);
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_FALSE(QDir(*store.dirFor(user)).exists());
  EXPECT_FALSE(preferences.values.contains(QStringLiteral("downloads_u1")));
  store.removeAll(QStringLiteral("no-folder"));  // only the index to clear
}

// A file that cannot be deleted now (on Windows, the song playing from it) is deleted at the next
// start, unless it was saved anew meanwhile. A folder in the file's place stands for the lock.
TEST_F(Storage, FilesThatCannotBeDeletedYetGoLater)
{
  const DownloadedSong a = saved(QStringLiteral("a"), 1);
  const DownloadedSong b = saved(QStringLiteral("b"), 2);
  store.save(user, a);
  store.save(user, b);
  // A non-empty folder at the file's path makes a plain file delete fail, as a held file would.
  const auto lockInPlace = [](const QString& path) {
    QFile::remove(path);
    QDir().mkpath(path + QStringLiteral("/held"));
  };
  // Puts an empty file back so the leftover pass finds a deletable file.
  const auto unlock = [](const QString& path) {
    QDir(path).removeRecursively();
    QFile file(path);
    file.open(QIODevice::WriteOnly);
  };
  lockInPlace(*store.audioFile(user, a));
  lockInPlace(*store.audioFile(user, b));
  store.remove(user, QStringLiteral("a"));
  store.remove(user, QStringLiteral("b"));
  EXPECT_TRUE(ids().isEmpty()) << "the records go at once";

  unlock(*store.audioFile(user, a));
  unlock(*store.audioFile(user, b));
  store.save(user, b);  // b saved again: its file is live now
  // A list another tool wrote naming a live file changes nothing.
  preferences.setStringList(QStringLiteral("saved_files_left_over"),
                            {QStringLiteral("u1/a.mp3"), QStringLiteral("u1/b.mp3"), QStringLiteral("../x")});
  // A second store over the same root and preferences acts as the next start; removeLeftovers
  // works from the list kept in preferences.
  DownloadsStorage nextStart(root.path(), preferences);
  nextStart.removeLeftovers();
  // a was only pending deletion and is removed; b's file and record survive because b was saved
  // again.
  EXPECT_FALSE(QFile::exists(*store.audioFile(user, a)));
  EXPECT_TRUE(QFile::exists(*store.audioFile(user, b)));
  EXPECT_EQ(ids(), QStringList{QStringLiteral("b")});
}

TEST_F(Storage, EntriesThatDoNotReadOrLostTheirFileAreSkipped)
{
  store.save(user, saved(QStringLiteral("kept"), 5));
  DownloadedSong vanished = saved(QStringLiteral("vanished"), 6);
  store.save(user, vanished);
  // The record stays in the index while its audio file is gone, so list must drop it.
  QFile::remove(*store.audioFile(user, vanished));
  // The index is a string list of one JSON text per entry under "downloads_<user>".
  QStringList texts = preferences.values.value(QStringLiteral("downloads_u1")).toStringList();
  DownloadedSong undated = saved(QStringLiteral("undated"), 9);
  QString undatedText = undated.toJsonText();
  undatedText.replace(undated.downloadedAt.toUTC().toString(Qt::ISODateWithMs), QStringLiteral("yesterday"));
  // Each added text fails a different way: not JSON, an array, a non-string audio_file, a
  // non-object song; the undated entry differs only in its unreadable date.
  texts << QStringLiteral("not json") << QStringLiteral("[1,2]") << QStringLiteral(R"({"song":{"id":"x"},"audio_file":7})")
        << QStringLiteral(R"({"song":"x","audio_file":"x.mp3"})") << undatedText;
  preferences.values.insert(QStringLiteral("downloads_u1"), texts);

  // undated was saved at minute 9, later than kept, yet comes after it because its unreadable date
  // becomes time zero.
  EXPECT_EQ(ids(), (QStringList{QStringLiteral("kept"), QStringLiteral("undated")}));
  EXPECT_EQ(store.list(user).last().downloadedAt.toSecsSinceEpoch(), 0) << "a date that does not read sorts last";
}

TEST(PlainNames, OnlyPlainNamesNameFiles)
{
  // Inner dots and non-ASCII letters are allowed.
  for (const char* name : {"s1", "a1b2c3", "song.id", "Ünïcode"})
    EXPECT_TRUE(isPlainName(QString::fromUtf8(name))) << name;
  // Rejected: empty and dot-only names, either slash, the names CON, NUL, COM1 and LPT9 in any
  // case and even with an extension, colon and wildcards, a trailing dot or space, and a tab.
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "../up", "CON", "nul", "com1.txt", "LPT9", "a:b", "a*", "a?",
                           "trailing.", "trailing ", "tab\there"})
    EXPECT_FALSE(isPlainName(QString::fromUtf8(name))) << name;
}

TEST_F(Storage, IdsThatAreNoPlainNamesNeverFormAPath)
{
  // For each bad id, no folder, no list and no audio path are produced, even under a plain user.
  for (const QString& id : {QStringLiteral(".."), QStringLiteral("a/b"), QString(), QStringLiteral("CON")}) {
    EXPECT_EQ(store.dirFor(id), std::nullopt);
    EXPECT_TRUE(store.list(id).isEmpty());
    DownloadedSong record;
    record.audioFile = id;
    EXPECT_EQ(store.audioFile(user, record), std::nullopt) << id.toStdString();
  }
  // removeAll with ".." must not touch the temporary root.
  store.removeAll(QStringLiteral(".."));
  EXPECT_TRUE(QDir(root.path()).exists()) << "the root is never taken for a user's folder";
}

}  // namespace
