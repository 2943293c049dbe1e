// Uploads against the reference server through the app's protocol: over a connection that keeps
// breaking, and with files the server must refuse.
#include "features/songs/repositories/songs_repository.h"

#include "core/constants/dot_env.h"

#include "support/cutting_proxy.h"
#include "support/demo_server.h"
#include "support/encoded_audio.h"
#include "support/http_probe.h"
#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/tagged_audio.h"
#include "support/virtual_clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// Small pieces, so a file of some hundred kilobytes crosses many of them and every break lands
// mid-upload.
constexpr qint64 pieceBytes = 64 * 1024;

server::UploadLimits smallPieces()
{
  server::UploadLimits limits;
  limits.chunkBytes = pieceBytes;
  return limits;
}

// The reference server with one account of its own, and the app's upload pointed at it.
struct UploadToServer : ::testing::Test {
  // A fresh server per test, with the small pieces; SetUp signs up the account the uploads use.
  DemoServer server{false, {}, smallPieces()};
  // Reaches the server without the app or any proxy, for setup and for reading back what was
  // stored.
  HttpProbe direct{server.baseUrl()};
  QTemporaryDir folder;
  VirtualClock clock;
  // Retries wait a millisecond of virtual time, moved on whenever the upload waits.
  SongsRepository repository{clock, [](int) { return 1ms; }};
  QString token;

  void SetUp() override
  {
    const QJsonObject account{{QStringLiteral("name"), QStringLiteral("Uploader")},
                              {QStringLiteral("email"), QStringLiteral("up@example.test")},
                              {QStringLiteral("password"), QStringLiteral("correct horse")}};
    // Signup must answer 201 before login hands out the token used by every upload.
    ASSERT_EQ(direct.postJson(QStringLiteral("/auth/signup"), account).status, 201);
    token = direct.postJson(QStringLiteral("/auth/login"), account).json().value(QStringLiteral("token")).toString();
    // Points the app at the server; a test may point it at a proxy instead, and TearDown resets
    // it.
    DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + server.baseUrl());
  }
  void TearDown() override { DotEnv::reset(); }

  QString file(const QString& name, const QByteArray& bytes)
  {
    const QString path = folder.filePath(name);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return path;
  }
  Outcome<QJsonObject> upload(const QString& audio, const QString& cover)
  {
    SongUpload song;
    song.artist = QStringLiteral("Sine");
    song.songName = QStringLiteral("Tone");
    song.hexCode = QStringLiteral("1e90ff");
    song.audio = PickedFile::onDisk(audio);
    song.thumbnail = PickedFile::onDisk(cover);
    song.token = token;
    Pending<Outcome<QJsonObject>> pending(repository.uploadSong(song));
    // Advancing only when a 1 ms wait is pending lets retries run without real waiting while other
    // timers stay put.
    const bool done = runUntil([&] {
      const std::vector<Milliseconds> waits = clock.pendingDelays();
      if (std::find(waits.begin(), waits.end(), 1ms) != waits.end())
        clock.advance(1ms);
      return pending.done();
    });
    // If runUntil gives up first, the test gets a failure with a message instead of a pending
    // result.
    if (!done)
      return AppFailure{QStringLiteral("The upload did not end")};
    return pending.take();
  }
  int songs() const { return server.app->context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM songs")).toInt(); }
  // The server's uploads folder, where received audio stays while an upload is unfinished.
  QStringList partFiles() const { return QDir(server.folder.filePath(QStringLiteral("uploads"))).entryList(QDir::Files); }
};

TEST_F(UploadToServer, OverABreakingConnectionCompletesWithTheExactFileSendingOnlyBrokenPiecesAgain)
{
  // The proxy breaks the connection each time 300 KB have passed towards the server; the file is
  // checked to be over three times that, so at least three breaks are expected.
  constexpr qint64 cutEvery = 300 * 1024;
  const QString audio = encodedTone(folder.path(), QStringLiteral("long.wav"), {}, 20);  // about 860 KB
  const QByteArray bytes = fileBytes(audio);
  ASSERT_GT(bytes.size(), 3 * cutEvery);
  CuttingProxy proxy(QUrl(server.baseUrl()).port(), cutEvery);
  // From here the app goes through the proxy, while direct still reaches the server.
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + proxy.baseUrl());

  const Outcome<QJsonObject> result = upload(audio, file(QStringLiteral("cover.png"), pngPicture()));
  ASSERT_TRUE(result.isSuccess()) << result.failure()->message.toStdString();

  EXPECT_GE(proxy.cuts(), 3);
  // The stored file is fetched directly and compared with the picked one by SHA-256.
  const QByteArray stored = direct.get(result.value().value(QStringLiteral("song_url")).toString()).body;
  EXPECT_EQ(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex(),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  // Every request's headers, the form, and at most the piece in flight at each break again.
  const qint64 allowance = proxy.cuts() * pieceBytes + 2 * 1024 * (bytes.size() / pieceBytes + 2 * proxy.cuts() + 4) + 4096;
  EXPECT_LE(proxy.bytesTowardsServer(), bytes.size() + allowance)
      << proxy.bytesTowardsServer() << " bytes for a file of " << bytes.size() << " with " << proxy.cuts() << " breaks";
}

QByteArray toneMp3(const QString& folder)
{
  return fileBytes(encodedTone(folder, QStringLiteral("tone.mp3"), {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, 3));
}

// One file the server must refuse, with the exact message the upload must end in.
struct BadFile {
  const char* name;
  std::function<QByteArray(const QString& folder)> audio;
  QByteArray cover;  // empty: a real PNG
  // Compared in full with the failure's message.
  QString message;
  // A refused cover leaves the audio on the server, for the same upload with another cover.
  bool keepsTheUpload = false;
};

// gtest prints each case by its name alone.
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

class BadFiles : public UploadToServer, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, EndWithAClearMessageLeavingNoSong)
{
  const BadFile& c = GetParam();
  // Counted before, so a refused upload must leave the song count as it was.
  const int before = songs();
  const Outcome<QJsonObject> result = upload(file(QStringLiteral("song.mp3"), c.audio(folder.path())),
                                             file(QStringLiteral("cover.png"), c.cover.isEmpty() ? pngPicture() : c.cover));
  ASSERT_FALSE(result.isSuccess());
  EXPECT_EQ(result.failure()->message, c.message);
  EXPECT_EQ(songs(), before);
  // Only a refused cover keeps its uploaded audio, one file; every other case must leave the
  // folder empty.
  EXPECT_EQ(partFiles().size(), c.keepsTheUpload ? 1 : 0) << partFiles().join(u' ').toStdString();
}

// Four cases: text named as an MP3, an MP3 cut in half, an empty file, and a good tone with a
// cover whose bytes are not an image; each is named by its name field, so those names must be
// valid test names.
INSTANTIATE_TEST_SUITE_P(
    Uploads, BadFiles,
    ::testing::Values(
        BadFile{"text_named_mp3", [](const QString&) { return QByteArray("Not a song at all.\n").repeated(300); }, {},
                QStringLiteral("The file is not audio the server can play.")},
        BadFile{"mp3_cut_in_half", [](const QString& folder) { const QByteArray mp3 = toneMp3(folder); return mp3.left(mp3.size() / 2); },
                {}, QStringLiteral("The audio file is incomplete: it ends before its stated length.")},
        BadFile{"empty_file", [](const QString&) { return QByteArray(); }, {}, QStringLiteral("The song file is empty.")},
        BadFile{"executable_cover", toneMp3, QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(300, '\0'),
                QStringLiteral("The cover must be a PNG, JPEG or WebP image."), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
