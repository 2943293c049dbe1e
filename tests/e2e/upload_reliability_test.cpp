// An upload over a connection that keeps breaking: it completes, the server holds exactly the
// file, and only pieces in flight at a break are sent again.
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
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

constexpr qint64 pieceBytes = 64 * 1024;
constexpr qint64 cutEvery = 300 * 1024;

TEST(UploadOverABreakingConnection, CompletesWithTheExactFileSendingOnlyBrokenPiecesAgain)
{
  server::UploadLimits limits;
  limits.chunkBytes = pieceBytes;
  DemoServer server(false, {}, limits);
  HttpProbe direct(server.baseUrl());
  ASSERT_EQ(direct.postJson(QStringLiteral("/auth/signup"), {{QStringLiteral("name"), QStringLiteral("Uploader")},
                                                            {QStringLiteral("email"), QStringLiteral("up@example.test")},
                                                            {QStringLiteral("password"), QStringLiteral("correct horse")}})
                .status,
            201);
  const QString token = direct.postJson(QStringLiteral("/auth/login"), {{QStringLiteral("email"), QStringLiteral("up@example.test")},
                                                                       {QStringLiteral("password"), QStringLiteral("correct horse")}})
                            .json().value(QStringLiteral("token")).toString();

  QTemporaryDir folder;
  const QString audio = encodedTone(folder.path(), QStringLiteral("long.wav"), {}, 20);  // about 860 KB
  const QString cover = folder.filePath(QStringLiteral("cover.png"));
  QFile coverFile(cover);
  ASSERT_TRUE(coverFile.open(QIODevice::WriteOnly));
  coverFile.write(pngPicture());
  coverFile.close();
  const QByteArray bytes = fileBytes(audio);
  ASSERT_GT(bytes.size(), 3 * cutEvery);

  CuttingProxy proxy(QUrl(server.baseUrl()).port(), cutEvery);
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + proxy.baseUrl());
  VirtualClock clock;
  // Retries wait a millisecond of virtual time, moved on below whenever the upload waits.
  SongsRepository repository(clock, [](int) { return 1ms; });
  SongUpload upload;
  upload.artist = QStringLiteral("Sine");
  upload.songName = QStringLiteral("Long tone");
  upload.hexCode = QStringLiteral("1e90ff");
  upload.audio = PickedFile::onDisk(audio);
  upload.thumbnail = PickedFile::onDisk(cover);
  upload.token = token;
  Pending<Outcome<QJsonObject>> pending(repository.uploadSong(upload));
  const bool done = runUntil([&] {
    const std::vector<Milliseconds> waits = clock.pendingDelays();
    if (std::find(waits.begin(), waits.end(), 1ms) != waits.end())
      clock.advance(1ms);
    return pending.done();
  }, 20000);
  DotEnv::reset();
  ASSERT_TRUE(done);
  const Outcome<QJsonObject> result = pending.take();
  ASSERT_TRUE(result.isSuccess()) << result.failure()->message.toStdString();

  EXPECT_GE(proxy.cuts(), 3);
  const QByteArray stored = direct.get(result.value().value(QStringLiteral("song_url")).toString()).body;
  EXPECT_EQ(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex(),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  // Every request's headers, the form, and at most the piece in flight at each break again.
  const qint64 allowance = proxy.cuts() * pieceBytes + 2 * 1024 * (bytes.size() / pieceBytes + 2 * proxy.cuts() + 4) + 4096;
  EXPECT_LE(proxy.bytesTowardsServer(), bytes.size() + allowance)
      << proxy.bytesTowardsServer() << " bytes for a file of " << bytes.size() << " with " << proxy.cuts() << " breaks";
}

}  // namespace
