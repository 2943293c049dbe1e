// Downloading a song to the device against a scripted server: what is saved, and that every
// failure leaves no file behind and says why.
#include "features/downloads/repositories/song_downloader.h"

#include "support/fakes/fake_preferences.h"
#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/scripted_http_peer.h"
#include "support/virtual_clock.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// 16 bytes repeated 4000 times is 64 000 bytes; the size-limit test uses this length as its
// boundary.
const QByteArray audio = QByteArray("ID3-audio-bytes-").repeated(4000);  // 64 KB

// progress gathers every fraction the download reports, and cancelNow is read by the cancel
// callback passed to each download.
struct SongDownloads : ::testing::Test {
  ScriptedHttpPeer peer;
  VirtualClock clock;
  QNetworkAccessManager client;
  QTemporaryDir root;
  FakePreferences preferences;
  DownloadsStorage store{root.path(), preferences};
  QList<double> progress;
  bool cancelNow = false;

  // The default audio path ends in upper-case ".MP3" and the cover address carries a query, so
  // file naming is exercised on both.
  SongModel song(const QString& id = QStringLiteral("s1"), const QString& audioPath = QStringLiteral("/media/audio/abc.MP3"))
  {
    SongModel model;
    model.id = id;
    model.songName = QStringLiteral("Night Tram");
    model.songUrl = peer.baseUrl() + audioPath;
    model.thumbnailUrl = peer.baseUrl() + QStringLiteral("/media/covers/abc.png?v=2");
    return model;
  }
  // The SongDownload fields are the cancel check, the progress sink, the song and the user id;
  // Pending waits on the returned result.
  Pending<DownloadedSong> start(const SongModel& model, const QString& userId = QStringLiteral("u1"))
  {
    SongDownload download{[this] { return cancelNow; }, [this](double value) { progress << value; }, model, userId};
    return Pending<DownloadedSong>(downloadSong(client, clock, store, download));
  }
  // Only regular files in the user's folder, so a left-behind part file or cover shows up here.
  QStringList filesOfUser() const { return QDir(root.filePath(QStringLiteral("u1"))).entryList(QDir::Files); }
  // The message of the failure the download ended with.
  static QString failureOf(Pending<DownloadedSong>& pending)
  {
    // Maps how the download ended to one string, so a single comparison covers failure, cancel,
    // other exception or success.
    EXPECT_TRUE(pending.finish());
    try {
      pending.value();
    } catch (const DownloadFailed& failure) {
      return failure.message();
    } catch (const DownloadCancelled&) {
      return QStringLiteral("<cancelled>");
    } catch (const std::exception& other) {
      return QStringLiteral("<other: %1>").arg(QString::fromUtf8(other.what()));
    }
    return QStringLiteral("<no failure>");
  }
};

TEST_F(SongDownloads, SavesTheAudioAndCoverAndRecordsTheSong)
{
  // The audio reply is scripted before the cover reply, in the order the downloader asks for them.
  peer.script(ScriptedReply::withType(200, audio, "audio/mpeg"));
  peer.script(ScriptedReply::withType(200, "PNGBYTES", "image/png"));
  auto pending = start(song());
  ASSERT_TRUE(pending.finish());
  const DownloadedSong record = pending.value();
  // Files are named by song id; the cover takes ".thumb" plus the extension of its address, with
  // the "?v=2" query ignored.
  EXPECT_EQ(record.audioFile, QStringLiteral("s1.mp3")) << "the extension comes lower-cased from the address";
  EXPECT_EQ(record.thumbnailFile, QStringLiteral("s1.thumb.png"));
  EXPECT_EQ(record.bytes, audio.size());
  QFile saved(root.filePath(QStringLiteral("u1/s1.mp3")));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), audio);
  // Exactly the two final files remain, with no part file.
  EXPECT_EQ(filesOfUser(), (QStringList{QStringLiteral("s1.mp3"), QStringLiteral("s1.thumb.png")}));
  EXPECT_EQ(store.list(QStringLiteral("u1")).value(0).song.id, QStringLiteral("s1"));
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.last(), 1.0);
  // Progress never goes backward and ends at exactly 1.0.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(SongDownloads, ACoverThatCannotBeHadLeavesTheSongWithoutOne)
{
  peer.script(ScriptedReply::withType(200, audio, "audio/mpeg"));
  peer.script(ScriptedReply::json(404, R"({"detail":"Not Found"})"));
  // An address with no extension still yields "s1.mp3", and a cover that answers 404 leaves the
  // song saved without a cover.
  auto pending = start(song(QStringLiteral("s1"), QStringLiteral("/media/audio/noextension")));
  ASSERT_TRUE(pending.finish());
  EXPECT_EQ(pending.value().thumbnailFile, std::nullopt);
  EXPECT_EQ(pending.value().audioFile, QStringLiteral("s1.mp3"));
}

// name labels each instance, through PrintTo and the name generator below.
struct FailureCase {
  const char* name;
  ScriptedReply reply;
  QString message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class DownloadFailures : public SongDownloads, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailures, SayWhyAndLeaveNoFile)
{
  // A single failing reply for the audio; no cover request is scripted.
  peer.script(GetParam().reply);
  auto pending = start(song());
  EXPECT_EQ(failureOf(pending), GetParam().message);
  EXPECT_TRUE(filesOfUser().isEmpty()) << filesOfUser().join(u' ').toStdString();
  EXPECT_TRUE(store.list(QStringLiteral("u1")).isEmpty());
}

// An empty 200 body gets the same message as a body cut off mid-way.
INSTANTIATE_TEST_SUITE_P(
    SongDownloads, DownloadFailures,
    ::testing::Values(
        FailureCase{"not_found", ScriptedReply::json(404, R"({"detail":"Not Found"})"),
                    QStringLiteral("The server could not send this song (404).")},
        FailureCase{"cut_short", ScriptedReply::cutOffBody(200, audio),
                    QStringLiteral("The download was cut short. Check your connection and try again.")},
        FailureCase{"empty_body", ScriptedReply::withType(200, {}, "audio/mpeg"),
                    QStringLiteral("The download was cut short. Check your connection and try again.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SongDownloads, ABodyOfNoAnnouncedLengthStopsAtTheLargestSong)
{
  peer.script(ScriptedReply::unannounced(200, audio, "audio/mpeg"));
  // The fifth field is the size limit, here 63 999 bytes, one below the 64 000 sent with no length
  // header.
  SongDownload download{{}, {}, song(), QStringLiteral("u1"), audio.size() - 1};
  Pending<DownloadedSong> pending(downloadSong(client, clock, store, download));
  EXPECT_EQ(failureOf(pending), QStringLiteral("The server sent more than a song. The download was stopped."));
  EXPECT_TRUE(filesOfUser().isEmpty()) << filesOfUser().join(u' ').toStdString();

  peer.script(ScriptedReply::unannounced(200, audio, "audio/mpeg"));
  // At 64 000 the limit equals the body, and the download completes.
  download.largestBytes = audio.size();
  Pending<DownloadedSong> whole(downloadSong(client, clock, store, download));
  ASSERT_TRUE(whole.finish());
  EXPECT_EQ(whole.value().bytes, audio.size()) << "a song of exactly the largest size is whole";
}

TEST_F(SongDownloads, SilenceForThirtySecondsStopsTheDownload)
{
  // Two kinds of silence: no answer at all, and headers followed by no body.
  for (const ScriptedReply& silence : {ScriptedReply::neverAnswer(), ScriptedReply::headersThenHold(200, audio)}) {
    peer.script(silence);
    auto pending = start(song());
    // Waits until the downloader has set its timer on the virtual clock, so the advances below
    // count from that point.
    ASSERT_TRUE(runUntil([&] { return !clock.pendingDelays().empty(); }));
    // At 29 s the download is still waiting; one more second reaches 30 s and ends it.
    clock.advance(29s);
    EXPECT_FALSE(pending.done());
    clock.advance(1s);
    EXPECT_EQ(failureOf(pending), QStringLiteral("The connection stopped. Check it and try again."));
    EXPECT_TRUE(filesOfUser().isEmpty());
  }
}

TEST_F(SongDownloads, ACancelStopsAtTheNextChunkWithoutAWord)
{
  // Set before the start, so the check at the first chunk already cancels; the download ends as
  // cancelled rather than failed, and no file remains.
  cancelNow = true;
  peer.script(ScriptedReply::withType(200, audio, "audio/mpeg"));
  auto pending = start(song());
  EXPECT_EQ(failureOf(pending), QStringLiteral("<cancelled>"));
  EXPECT_TRUE(filesOfUser().isEmpty());
}

TEST_F(SongDownloads, AFileThatCannotBeWrittenAsksForRoom)
{
  // A folder where the part file should go: the file cannot be opened, as on a full or locked disk.
  ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("u1/s1.mp3.part"))));
  // The part file's path is the audio file name plus ".part", so the folder there blocks the
  // write.
  peer.script(ScriptedReply::withType(200, audio, "audio/mpeg"));
  auto pending = start(song());
  EXPECT_EQ(failureOf(pending), QStringLiteral("Could not save the song. Is there room on this device?"));
  EXPECT_TRUE(store.list(QStringLiteral("u1")).isEmpty());
}

TEST_F(SongDownloads, IdsThatAreNoPlainNamesTouchNeitherDiskNorNetwork)
{
  for (const QString& id : {QStringLiteral(".."), QStringLiteral("a/b"), QString(), QStringLiteral("NUL")}) {
    // A bad song id and then a bad user id each end in an exception that is neither a download
    // failure nor a cancel.
    auto bySong = start(song(id));
    EXPECT_TRUE(failureOf(bySong).startsWith(QStringLiteral("<other:"))) << id.toStdString();
    auto byUser = start(song(), id);
    EXPECT_TRUE(failureOf(byUser).startsWith(QStringLiteral("<other:"))) << id.toStdString();
  }
  // Lets any stray request reach the peer before the request list is checked.
  flushEvents();
  EXPECT_TRUE(peer.requests().isEmpty());
  // Not even a folder was created under the root.
  EXPECT_TRUE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(DownloadExtensions, ComeFromTheAddressPathOrTheFallback)
{
  // The extension comes from the last path segment, lower-cased, with the query ignored; the
  // fallback is used when there is none, when the name starts with a dot, when it is too long or
  // holds a hyphen, or when the only dot is in a folder name.
  const QList<std::pair<QString, QString>> cases{
      {QStringLiteral("http://h/media/audio/a.mp3"), QStringLiteral(".mp3")},
      {QStringLiteral("http://h/media/audio/a.FLAC?x=1.wav"), QStringLiteral(".flac")},
      {QStringLiteral("http://h/media/audio/noextension"), QStringLiteral(".fb")},
      {QStringLiteral("http://h/media/audio/.hidden"), QStringLiteral(".fb")},
      {QStringLiteral("http://h/media/audio/a.toolong"), QStringLiteral(".fb")},
      {QStringLiteral("http://h/media/audio/a.m-4"), QStringLiteral(".fb")},
      {QStringLiteral("http://h/dir.d/file"), QStringLiteral(".fb")},
  };
  for (const auto& [address, extension] : cases)
    EXPECT_EQ(extensionOf(address, QStringLiteral(".fb")), extension) << address.toStdString();
}

}  // namespace
