// The upload protocol against a scripted server on loopback, with time on a virtual clock.
#include "features/songs/repositories/songs_repository.h"

#include "core/constants/dot_env.h"

#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/scripted_http_peer.h"
#include "support/virtual_clock.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// Ten bytes, so with the default chunk size of 4 the file splits into pieces at offsets 0, 4 and
// 8, the last one 2 bytes long.
const QByteArray audioBytes = "0123456789";

// Builds the JSON the server returns when an upload session opens; the defaults give session "u1"
// with nothing received and a chunk size of 4, while session(10) says the whole 10-byte file is
// already held.
QByteArray session(qint64 received = 0, qint64 chunk = 4, const QByteArray& id = "u1")
{
  return R"({"upload_id":")" + id + R"(","received":)" + QByteArray::number(received) + R"(,"chunk_size":)" +
         QByteArray::number(chunk) + "}";
}
// A reply to a piece or to a state question that reports how many bytes the server holds; the
// status can be a non-200 value such as 409 and the count is still carried.
ScriptedReply held(qint64 received, int status = 200)
{
  return ScriptedReply::json(status, R"({"received":)" + QByteArray::number(received) + "}");
}
// The final reply, to the multipart form that creates the song.
const ScriptedReply created = ScriptedReply::json(201, R"({"id":"new"})");

// Each test scripts the peer's replies in the order they will be consumed, then drives uploadSong;
// the repository's waits run on the virtual clock, so timeouts and pauses pass only when a test
// advances it.
struct SongUploads : ::testing::Test {
  ScriptedHttpPeer peer;
  VirtualClock clock;
  SongsRepository repository{clock};
  // Every fraction passed to onProgress, in order; nullopt marks the phase after all bytes are
  // sent, when the form is being saved.
  QList<std::optional<double>> progress;
  SongUpload upload;

  void SetUp() override
  {
    // Points the repository at the loopback peer; TearDown resets it so no test inherits another's
    // server address.
    DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + peer.baseUrl());
    upload.artist = QStringLiteral("Mira");
    upload.songName = QStringLiteral("Night Tram");
    upload.hexCode = QStringLiteral("1e90ff");
    // Padded with spaces so the form test can check that the lyrics are sent trimmed.
    upload.lyrics = QStringLiteral("  la la  ");
    upload.token = QStringLiteral("tk");
    upload.audio = MemoryPlatformFile{QStringLiteral("tram.mp3"), audioBytes, QStringLiteral("audio/mpeg")};
    upload.thumbnail = MemoryPlatformFile{QStringLiteral("cover.png"), "PNGDATA", QStringLiteral("image/png")};
    upload.onProgress = [this](std::optional<double> fraction) { progress.append(fraction); };
  }
  void TearDown() override { DotEnv::reset(); }

  // Starts the upload without waiting for it, for tests that must move the clock while it runs.
  Pending<Outcome<QJsonObject>> start() { return Pending<Outcome<QJsonObject>>(repository.uploadSong(upload)); }
  // Runs the upload to its end; if finish reports that it never completed, that is recorded as a
  // test failure before the outcome is taken.
  Outcome<QJsonObject> run()
  {
    auto pending = start();
    EXPECT_TRUE(pending.finish());
    return pending.take();
  }
  // Spins the event loop until the peer has recorded at least count requests.
  void waitForRequests(qsizetype count) { EXPECT_TRUE(runUntil([&] { return peer.requests().size() >= count; })); }
  // The delay of the one wait the upload has started (the retry pause).
  Milliseconds retryWait()
  {
    EXPECT_TRUE(runUntil([&] { return clock.pendingDelays().size() == 1 && peer.requests().size() > 0; }));
    // Gives 0ms when no delay appeared, so the failed expectation above is reported instead of
    // front() reading an empty list.
    return clock.pendingDelays().empty() ? 0ms : clock.pendingDelays().front();
  }
  // Offsets of the PUT requests in the order sent, taken from each one's first query parameter;
  // POST, GET and DELETE requests are skipped.
  QList<QString> pieceOffsets() const
  {
    QList<QString> offsets;
    for (const RecordedRequest& request : peer.requests()) {
      if (request.method == "PUT")
        offsets.append(request.query.value(0).second);
    }
    return offsets;
  }
};

// Five replies: the open, three pieces answered with 4, 8 and 10 held, then the created song.
TEST_F(SongUploads, SendsPiecesOfTheServersSizeThenTheForm)
{
  peer.script(ScriptedReply::json(201, session()));
  peer.script(held(4));
  peer.script(held(8));
  peer.script(held(10));
  peer.script(created);

  const Outcome<QJsonObject> result = run();
  ASSERT_TRUE(result.isSuccess()) << result.failure()->message.toStdString();
  EXPECT_EQ(result.value().value(QStringLiteral("id")).toString(), QStringLiteral("new"));

  const QList<RecordedRequest>& requests = peer.requests();
  ASSERT_EQ(requests.size(), 5);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, QStringLiteral("/song/uploads"));
  EXPECT_EQ(requests[0].body, R"({"filename":"tram.mp3","size":10})");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  // Offsets 0, 4 and 8 follow from the session's chunk size of 4 and the 10-byte file.
  EXPECT_EQ(pieceOffsets(), (QList<QString>{QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("8")}));
  EXPECT_EQ(requests[1].path, QStringLiteral("/song/uploads/u1"));
  EXPECT_EQ(requests[1].header("content-type"), "application/octet-stream");
  // Joined, the three bodies give back the file, so no byte was skipped or sent twice.
  EXPECT_EQ(requests[1].body + requests[2].body + requests[3].body, audioBytes);
  for (const RecordedRequest& request : requests)
    EXPECT_EQ(request.header("authorization"), "Bearer tk");

  const RecordedRequest& form = requests[4];
  EXPECT_EQ(form.path, QStringLiteral("/song/upload"));
  EXPECT_TRUE(form.header("content-type").startsWith("multipart/form-data; boundary="));
  QList<qsizetype> order;
  // Each field is found by its part header and value; the lyrics appear trimmed to "la la"
  // followed by the part's CRLF.
  for (const char* field : {"name=\"artist\"\r\n\r\nMira", "name=\"song_name\"\r\n\r\nNight Tram", "name=\"hex_code\"\r\n\r\n1e90ff",
                            "name=\"upload_id\"\r\n\r\nu1", "name=\"lyrics\"\r\n\r\nla la\r\n",
                            "name=\"thumbnail\"; filename=\"cover.png\""}) {
    order.append(form.body.indexOf(field));
    EXPECT_GE(order.last(), 0) << field;
  }
  // indexOf gives -1 for a missing field, which the loop has already flagged; sorted positions
  // show the fields are written in this order.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "the fields go in their order";
  EXPECT_TRUE(form.body.contains("Content-Type: application/octet-stream\r\n\r\nPNGDATA"));

  // Progress is received divided by size at each step: 0 at open, 4/10, 8/10, 10/10, then nullopt
  // while the form is sent.
  EXPECT_EQ(progress, (QList<std::optional<double>>{0.0, 0.4, 0.8, 1.0, std::nullopt}));
}

TEST_F(SongUploads, BlankLyricsSendNoField)
{
  upload.lyrics = QStringLiteral(" \n ");
  // received 10 equals the file's size, so no piece is sent and the form follows the open
  // directly.
  peer.script(ScriptedReply::json(201, session(10)));
  peer.script(created);
  EXPECT_TRUE(run().isSuccess());
  EXPECT_EQ(pieceOffsets(), QList<QString>()) << "the server held the whole file already";
  EXPECT_FALSE(peer.requests().last().body.contains("name=\"lyrics\""));
  // Progress starts at 1.0 because the open already reports every byte held.
  EXPECT_EQ(progress, (QList<std::optional<double>>{1.0, std::nullopt}));
}

// The next offset is the count the server reports, not the previous offset plus the chunk size.
TEST_F(SongUploads, TheServersCountDecidesTheNextPiece)
{
  peer.script(ScriptedReply::json(201, session()));
  peer.script(held(8));       // the server had more than this piece
  // A 409 still carries a count, and the upload moves back to it instead of failing.
  peer.script(held(2, 409));  // and then less: go back
  peer.script(held(6));
  peer.script(held(10));
  peer.script(created);
  EXPECT_TRUE(run().isSuccess());
  // Offsets 0, then 8 reported after the first piece, 2 after the 409, then 6; held(10) ends the
  // pieces.
  EXPECT_EQ(pieceOffsets(), (QList<QString>{QStringLiteral("0"), QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("6")}));
}

TEST_F(SongUploads, AfterABrokenPieceItWaitsAsksAndGoesOnFromTheServersCount)
{
  peer.script(ScriptedReply::json(201, session()));
  // The first piece is never answered, so it has to time out.
  peer.script(ScriptedReply::neverAnswer());
  peer.script(held(8));  // the state question: the piece had arrived, and more
  peer.script(held(10));
  peer.script(created);
  auto pending = start();
  waitForRequests(2);
  // Thirty seconds of virtual time lets the unanswered piece time out.
  clock.advance(30s);
  // The first retry pause is 2 seconds.
  EXPECT_EQ(retryWait(), 2s);
  clock.advance(2s);
  ASSERT_TRUE(pending.finish());
  EXPECT_TRUE(pending.value().isSuccess());
  // After the pause the upload asks for the session's state with a GET before sending again.
  EXPECT_EQ(peer.requests()[2].method, "GET");
  EXPECT_EQ(pieceOffsets(), (QList<QString>{QStringLiteral("0"), QStringLiteral("8")}));
  // 0.4 never appears because the piece at offset 0 never completed; the next report is 8/10.
  EXPECT_EQ(progress, (QList<std::optional<double>>{0.0, 0.8, 1.0, std::nullopt}));
}

TEST_F(SongUploads, FailuresInARowAreRetriedAfterGrowingPausesThenGivenUp)
{
  peer.script(ScriptedReply::json(201, session()));
  // Six pieces go unanswered; after each of the first five the state question gets 503, so the
  // offset stays at 0.
  for (int i = 0; i < 6; ++i) {
    peer.script(ScriptedReply::neverAnswer());
    if (i < 5)
      peer.script(ScriptedReply::json(503, "{}"));  // the state question fails too: the offset stays
  }
  auto pending = start();
  QList<Milliseconds> waits;
  // Round i waits for its piece (request 2, 4, 6 and so on, counting the open and the earlier
  // questions), times it out, and in the first five rounds reads and skips the retry pause.
  for (int i = 0; i < 6; ++i) {
    waitForRequests(2 + 2 * i);
    clock.advance(30s);
    if (i < 5) {
      waits.append(retryWait());
      clock.advance(waits.last());
    }
  }
  ASSERT_TRUE(pending.finish());
  // The pauses double from 2 seconds and stop growing at 15; the sixth failure in a row ends the
  // upload with no pause.
  EXPECT_EQ(waits, (QList<Milliseconds>{2s, 4s, 8s, 15s, 15s}));
  EXPECT_EQ(pending.value().failure()->message, QStringLiteral("The connection keeps failing. Check your internet and try again."));
  EXPECT_EQ(pieceOffsets(), QList<QString>(6, QStringLiteral("0")));
}

TEST_F(SongUploads, AForgottenSessionIsOpenedAgainOnceFromTheStart)
{
  peer.script(ScriptedReply::json(201, session()));
  peer.script(held(4));
  // A 404 on a piece means the server has forgotten the session.
  peer.script(ScriptedReply::json(404, R"({"detail":"Upload not found"})"));
  // The upload opens a new session, and the offsets show that sending starts again at 0 even
  // though this session reports 4 bytes held.
  peer.script(ScriptedReply::json(201, session(4, 4, "u2")));
  peer.script(held(4));
  peer.script(ScriptedReply::json(404, R"({"detail":"Upload not found"})"));
  const Outcome<QJsonObject> result = run();
  // A second 404 is not met with another reopen; its detail becomes the failure message.
  EXPECT_EQ(result.failure()->message, QStringLiteral("Upload not found"));
  EXPECT_EQ(pieceOffsets(), (QList<QString>{QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("4")}));
  EXPECT_EQ(peer.requests()[4].path, QStringLiteral("/song/uploads/u2"));
  // Progress falls back to 0 when the session is reopened.
  EXPECT_EQ(progress, (QList<std::optional<double>>{0.0, 0.4, 0.0, 0.4}));
}

TEST_F(SongUploads, CancellingLetsThePieceInFlightEndThenDropsTheSession)
{
  peer.script(ScriptedReply::json(201, session()));
  peer.script(held(4));
  // The answer to the DELETE that drops the session.
  peer.script(ScriptedReply::empty(204));
  upload.onProgress = [this](std::optional<double> fraction) {
    // Cancelling at 0.4 happens after the first piece's reply, so no further piece is sent.
    if (fraction == 0.4)
      upload.cancelToken->cancel();
  };
  EXPECT_EQ(run().failure()->message, QStringLiteral("Upload cancelled."));
  // The drop request goes out after run() has already returned the failure, hence the wait.
  waitForRequests(3);
  EXPECT_EQ(peer.requests()[2].method, "DELETE");
  EXPECT_EQ(peer.requests()[2].path, QStringLiteral("/song/uploads/u1"));
}

TEST_F(SongUploads, ACancelAfterTheLastPieceStillCreatesTheSong)
{
  // A chunk size of 10 means the whole file goes in one piece.
  peer.script(ScriptedReply::json(201, session(0, 10)));
  peer.script(held(10));
  peer.script(created);
  upload.onProgress = [this](std::optional<double> fraction) {
    // nullopt is reported once all bytes are sent, so the cancel lands while the form is being
    // sent.
    if (!fraction)
      upload.cancelToken->cancel();
  };
  EXPECT_TRUE(run().isSuccess());
  // Gives any late DELETE the chance to arrive before the requests are counted.
  flushEvents();
  EXPECT_EQ(peer.requests().size(), 3) << "no drop request for a session that became a song";
}

// One failure scenario: the replies to script, the expected message and unauthorized flag, and how
// many pieces go out before the upload fails.
struct FailureCase {
  const char* name;
  QList<ScriptedReply> replies;
  QString message;
  bool unauthorized;
  int pieces;
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class UploadFailures : public SongUploads, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UploadFailures, EndTheUploadWithAClearMessage)
{
  for (const ScriptedReply& reply : GetParam().replies)
    peer.script(reply);
  const Outcome<QJsonObject> result = run();
  ASSERT_FALSE(result.isSuccess());
  EXPECT_EQ(result.failure()->message, GetParam().message);
  EXPECT_EQ(result.failure()->unauthorized, GetParam().unauthorized);
  EXPECT_EQ(pieceOffsets().size(), GetParam().pieces);
  // Whatever the failure, each reported fraction stays between 0 and 1.
  for (const std::optional<double>& fraction : progress)
    EXPECT_TRUE(!fraction || (*fraction >= 0 && *fraction <= 1)) << *fraction;
}

// The message shared by sessions whose numbers cannot describe this file.
const QString impossible = QStringLiteral("The server gave an impossible upload state. Please try again later.");

// Cases: an open refused with its detail passed through, a 401 on a piece that marks the failure
// unauthorized, received sent as a string, a chunk size of zero or below, received of 11 or 12
// above the 10-byte file at open or after a piece, a form refused with its detail, and a form
// answer that is not JSON.
INSTANTIATE_TEST_SUITE_P(
    SongUploads, UploadFailures,
    ::testing::Values(
        FailureCase{"open_refused", {ScriptedReply::json(413, R"json({"detail":"The song is too large (at most 200 MB)"})json")},
                    QStringLiteral("The song is too large (at most 200 MB)"), false, 0},
        FailureCase{"piece_unauthorized", {ScriptedReply::json(201, session()), ScriptedReply::json(401, "{}")},
                    QStringLiteral("Upload failed, please try again."), true, 1},
        FailureCase{"session_of_wrong_shape", {ScriptedReply::json(201, R"({"upload_id":"u1","received":"0","chunk_size":4})")},
                    QStringLiteral("Unexpected upload session from the server: \"received\" is not a whole number."), false, 0},
        FailureCase{"chunk_size_zero", {ScriptedReply::json(201, session(0, 0))}, impossible, false, 0},
        FailureCase{"chunk_size_negative", {ScriptedReply::json(201, session(0, -4))}, impossible, false, 0},
        FailureCase{"received_above_size_at_open", {ScriptedReply::json(201, session(11))}, impossible, false, 0},
        FailureCase{"received_above_size_after_a_piece", {ScriptedReply::json(201, session()), held(12)}, impossible, false, 1},
        FailureCase{"create_refused",
                    {ScriptedReply::json(201, session(10)), ScriptedReply::json(422, R"({"detail":"The cover must be a PNG, JPEG or WebP image."})")},
                    QStringLiteral("The cover must be a PNG, JPEG or WebP image."), false, 0},
        FailureCase{"create_answer_not_json", {ScriptedReply::json(201, session(10)), ScriptedReply::json(201, "<html>")},
                    QStringLiteral("Unexpected reply from the server. Try again."), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SongUploads, AnUnansweredOpenIsNotRetried)
{
  peer.script(ScriptedReply::neverAnswer());
  auto pending = start();
  waitForRequests(1);
  // Fifteen seconds of virtual time lets the open time out; unlike a piece, the open gets no
  // retry.
  clock.advance(15s);
  ASSERT_TRUE(pending.finish());
  EXPECT_EQ(pending.value().failure()->message, QStringLiteral("Cannot reach the server. Check your connection and try again."));
  EXPECT_EQ(peer.requests().size(), 1);
}

TEST_F(SongUploads, AudioOnDiskIsReadPieceByPiece)
{
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  // 30 bytes with a chunk size of 16 give pieces of 16 and 14 bytes, each read from the file at
  // its offset.
  const QByteArray bytes = QByteArray("abcdefghij").repeated(3);
  file.write(bytes);
  file.flush();
  upload.audio = PickedFile::onDisk(file.fileName());
  peer.script(ScriptedReply::json(201, session(0, 16)));
  peer.script(held(16));
  peer.script(held(30));
  peer.script(created);
  EXPECT_TRUE(run().isSuccess());
  EXPECT_EQ(peer.requests()[1].body, bytes.left(16));
  EXPECT_EQ(peer.requests()[2].body, bytes.mid(16));
}

TEST_F(SongUploads, AMissingAudioFileFailsBeforeAnyRequest)
{
  // The file cannot be opened, so the upload fails before any session is opened.
  upload.audio = PickedFile::onDisk(QStringLiteral("/nonexistent/song.mp3"));
  const Outcome<QJsonObject> result = run();
  ASSERT_FALSE(result.isSuccess());
  EXPECT_TRUE(result.failure()->message.startsWith(QStringLiteral("Cannot open the song file"))) << result.failure()->message.toStdString();
  EXPECT_TRUE(peer.requests().isEmpty());
}

}  // namespace
