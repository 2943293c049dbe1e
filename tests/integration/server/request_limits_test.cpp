// How the server reads requests off the wire: a body over its route's limit is refused from the
// head (or, chunked, where it passes the limit) and the connection ends; bodies within the limit,
// chunked ones and kept-alive connections are served as before.
#include "server_fixture.h"

#include "support/event_loop.h"
#include "support/throwaway_server_options.h"

#include <QTcpSocket>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Small limits let tests pass them with little data: 16 KiB for upload pieces and 64 KiB for
// covers. JSON routes keep the 1 MiB limit that the at-the-limit test pins down.
constexpr qint64 limitedPieceBytes = 16 * 1024;
constexpr qint64 coverBytes = 64 * 1024;
constexpr qint64 mebibyte = 1024 * 1024;

// A client written by hand on a plain socket, so that it can send what no HTTP library would.
class RawClient {
public:
  // Connects with a five-second wait. A failure is only recorded, so later calls see a closed
  // socket.
  explicit RawClient(quint16 port)
  {
    socket_.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket_.waitForConnected(5000));
  }
  // Qt buffers the write, and the bytes go out while the event loop runs, that is, inside receive
  // or runUntil.
  void send(const QByteArray& bytes) { socket_.write(bytes); }
  // What has arrived once `enough` holds for it or the server has closed the connection. The
  // bound leaves room for sign-ins, whose password hashing yields to everything else.
  QByteArray receive(const std::function<bool(const QByteArray&)>& enough)
  {
    // received_ builds up across calls, so a later receive returns everything since the connection
    // opened, not just the new bytes. The 20-second bound ends the wait even if neither condition
    // holds.
    runUntil(
        [&] {
          received_ += socket_.readAll();
          return enough(received_) || closed();
        },
        20000);
    // Reads once more after the loop, because bytes may arrive together with the close.
    received_ += socket_.readAll();
    return received_;
  }
  // Waits only for the close, or for the 20-second bound.
  QByteArray receiveUntilClosed() { return receive([](const QByteArray&) { return false; }); }
  bool closed() const { return socket_.state() == QAbstractSocket::UnconnectedState; }

private:
  QTcpSocket socket_;
  QByteArray received_;
};

// Returns everything after the first blank line. With no blank line, indexOf gives -1, and the
// result is the reply from offset 3.
QByteArray bodyOf(const QByteArray& reply) { return reply.mid(reply.indexOf("\r\n\r\n") + 4); }

class RequestLimits : public ServerSuite {
public:
  // One server serves the whole suite with the small upload limits, and each test opens its own
  // raw connections to it.
  static void SetUpTestSuite()
  {
    server::ServerOptions options = throwawayServerOptions();
    options.uploads.chunkBytes = limitedPieceBytes;
    options.uploads.maxCoverBytes = coverBytes;
    startServer(options);
  }

protected:
  // Opens a new connection on each call. RawClient is returned by value through guaranteed copy
  // elision, since its QTcpSocket cannot be copied.
  RawClient client() const { return RawClient(QUrl(app().baseUrl()).port()); }
};

// A request line and the body limit of its route in bytes, which sets how many chunks the chunked
// test sends.
struct OversizedBody {
  const char* name;
  QByteArray requestLine;
  qint64 limit;
};

void PrintTo(const OversizedBody& c, std::ostream* out) { *out << c.name; }

class OversizedBodies : public RequestLimits, public ::testing::WithParamInterface<OversizedBody> {};

TEST_P(OversizedBodies, AreRefusedFromTheHeadWithoutSendingThem)
{
  RawClient raw = client();
  // A length far past the limit, and only the first bytes of it: the answer cannot wait for the rest.
  raw.send(GetParam().requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Content-Length: 419430400\r\n\r\n" + QByteArray(64 * 1024, '{'));
  // Only a 413 followed by a close ends this wait before the bound, and the reply must announce
  // the close.
  const QByteArray reply = raw.receiveUntilClosed();
  EXPECT_TRUE(reply.startsWith("HTTP/1.1 413")) << reply.left(200).toStdString();
  EXPECT_TRUE(QJsonDocument::fromJson(bodyOf(reply)).object().value(QStringLiteral("detail")).toString().contains(
      QStringLiteral("too large")))
      << reply.toStdString();
  EXPECT_TRUE(reply.contains("Connection: close"));
  EXPECT_TRUE(raw.closed());
}

TEST_P(OversizedBodies, AreRefusedWhereAChunkedBodyPassesTheLimit)
{
  RawClient raw = client();
  // Signed in: the upload routes let only a live session send its body.
  raw.send(GetParam().requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           newAccount().token.toUtf8() + "\r\nTransfer-Encoding: chunked\r\n\r\n");
  // Chunk sizes are written in hex, so 64 KiB goes out as 10000.
  const QByteArray chunk = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
  // Enough 64 KiB chunks to pass the limit by at least one whole chunk. That is 16384/65536 + 2 =
  // 2 for the piece, 1048576/65536 + 2 = 18 for JSON, and 1114112/65536 + 2 = 19 for the form.
  const qint64 chunksPastTheLimit = GetParam().limit / (64 * 1024) + 2;
  // Sending stops as soon as the server hangs up.
  for (qint64 i = 0; i < chunksPastTheLimit && !raw.closed(); ++i)
    raw.send(chunk);
  const QByteArray reply = raw.receiveUntilClosed();
  EXPECT_TRUE(reply.startsWith("HTTP/1.1 413")) << reply.left(200).toStdString();
  EXPECT_TRUE(raw.closed());
}

// The limits are the JSON limit, the piece size set above, and the cover limit plus 1 MiB for the
// form.
INSTANTIATE_TEST_SUITE_P(
    EveryKindOfRoute, OversizedBodies,
    ::testing::Values(OversizedBody{"json_route", "POST /playlists", mebibyte},
                      OversizedBody{"upload_piece", "PUT /song/uploads/0123456789abcdef0123456789abcdef?offset=0", limitedPieceBytes},
                      OversizedBody{"create_form", "POST /song/upload", coverBytes + mebibyte}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnsignedUpload {
  const char* name;
  QByteArray requestLine;
  QByteArray authorization;
  QByteArray expect;
};

void PrintTo(const UnsignedUpload& c, std::ostream* out) { *out << c.name; }

class UnsignedUploads : public RequestLimits, public ::testing::WithParamInterface<UnsignedUpload> {};

// Only the head is sent: a server that waited for the body before looking at the session would
// never answer.
TEST_P(UnsignedUploads, AreRefusedFromTheHeadBeforeTheBody)
{
  const UnsignedUpload& c = GetParam();
  RawClient raw = client();
  // The declared length is within every limit here, so only the missing or unknown session can
  // explain the refusal.
  raw.send(c.requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.authorization + c.expect + "Content-Length: " +
           QByteArray::number(limitedPieceBytes) + "\r\n\r\n");
  const QByteArray reply = raw.receive([](const QByteArray& r) { return r.contains("\r\n\r\n"); });
  EXPECT_TRUE(reply.startsWith("HTTP/1.1 401")) << reply.left(200).toStdString();
  // Because receive keeps what it already gathered, this also sees the 401's own headers, where
  // Connection: close is expected.
  EXPECT_TRUE(raw.receiveUntilClosed().contains("Connection: close"));
}

INSTANTIATE_TEST_SUITE_P(
    RequestLimits, UnsignedUploads,
    ::testing::Values(UnsignedUpload{"piece_without_token", "PUT /song/uploads/0123456789abcdef0123456789abcdef?offset=0", {}, {}},
                      UnsignedUpload{"piece_with_a_made_up_token", "PUT /song/uploads/0123456789abcdef0123456789abcdef?offset=0",
                                     "Authorization: Bearer made-up\r\n", {}},
                      UnsignedUpload{"form_asking_to_continue", "POST /song/upload", {}, "Expect: 100-continue\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestLimits, ABodyAtTheLimitIsReadAndTheServerServesOnAfterRefusals)
{
  // Two refusals in a row, each on its own connection, show that a refused head leaves the server
  // accepting new connections.
  for (int i = 0; i < 2; ++i) {
    RawClient raw = client();
    raw.send("POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 419430400\r\n\r\n");
    EXPECT_TRUE(raw.receiveUntilClosed().startsWith("HTTP/1.1 413"));
  }
  // The 10 bytes of {"email":" and the 2 of "} make 12, so padding of 1 MiB minus 12 brings the
  // body to exactly 1048576 bytes.
  const QByteArray atTheLimit = QByteArray("{\"email\":\"") + QByteArray(mebibyte - 12, 'a') + "\"}";
  ASSERT_EQ(atTheLimit.size(), mebibyte);
  EXPECT_EQ(http().send("POST", QStringLiteral("/auth/login"), atTheLimit, {}, {{"Content-Type", "application/json"}}).status, 422)
      << "read whole and judged by its fields";
  // One byte more is refused, so the limit is exactly 1 MiB, inclusive.
  EXPECT_EQ(http().send("POST", QStringLiteral("/auth/login"), atTheLimit + ' ', {}, {{"Content-Type", "application/json"}})
                .status,
            413);
  // A normal signed-in request afterwards shows the server still serves.
  EXPECT_EQ(http().get(QStringLiteral("/song/list"), newAccount().token).status, 200);
}

TEST_F(RequestLimits, ChunkedBodiesAndKeptAliveConnectionsAreServedInOrder)
{
  const Account account = newAccount();
  const QByteArray login = "{\"email\":\"" + account.email.toUtf8() + "\",\"password\":\"" + account.password.toUtf8() + "\"}";
  RawClient raw = client();
  // Three requests at once on one connection: a chunked sign-in in two chunks, an unknown
  // address, and a sign-in with a length.
  raw.send("POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
           QByteArray::number(10, 16) + "\r\n" + login.left(10) + "\r\n" + QByteArray::number(login.size() - 10, 16) +
           ";note=x\r\n" + login.mid(10) + "\r\n0\r\nTrailer-Field: ignored\r\n\r\n"
           "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
           "POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(login.size()) + "\r\n\r\n" + login);
  const QByteArray replies = raw.receiveUntilClosed();
  // Collects the three-digit code after each "HTTP/1.1 " in order, resuming the search one byte
  // past each match.
  const QList<QByteArray> statuses = [&] {
    QList<QByteArray> found;
    for (qsizetype at = replies.indexOf("HTTP/1.1 "); at >= 0; at = replies.indexOf("HTTP/1.1 ", at + 1))
      found << replies.mid(at + 9, 3);
    return found;
  }();
  EXPECT_EQ(statuses, (QList<QByteArray>{"200", "404", "200"})) << replies.toStdString();
  // Both sign-ins return a token, so the chunked body reached the handler whole.
  EXPECT_EQ(replies.count("\"token\""), 2);
}

TEST_F(RequestLimits, AClientThatAsksFirstHearsWhetherToSendItsBody)
{
  RawClient welcome = client();
  // Content-Length 2 is within the limit, so the server must answer 100 Continue before any body
  // arrives. The reply is compared whole, so nothing else may come first.
  welcome.send("POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
  EXPECT_EQ(welcome.receive([](const QByteArray& r) { return r.contains("\r\n\r\n"); }), "HTTP/1.1 100 Continue\r\n\r\n");
  welcome.send("{}");
  // The empty JSON object then gets its 422 on the same connection.
  EXPECT_TRUE(welcome.receive([](const QByteArray& r) { return r.endsWith("}"); }).contains("HTTP/1.1 422"));

  RawClient unwelcome = client();
  // 2000000 bytes is past the 1 MiB JSON limit, so the server refuses at once with 413 instead of
  // inviting the body.
  unwelcome.send("POST /playlists HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: 2000000\r\n\r\n");
  EXPECT_TRUE(unwelcome.receiveUntilClosed().startsWith("HTTP/1.1 413"));
}

// Kept-alive connections end once the client has sent nothing for a while, but not while its
// request is being served nor while it is still sending; a head must arrive within its own limit.
class IdleConnections : public ServerSuite {
public:
  // The head limit of 700 ms is longer than the idle limit of 250 ms. A head sent in steady pieces
  // can outlast the idle limit while staying inside its own.
  static constexpr auto idleLimit = std::chrono::milliseconds(250);
  static constexpr auto headLimit = std::chrono::milliseconds(700);

  static void SetUpTestSuite()
  {
    server::ServerOptions options = throwawayServerOptions();
    options.idleConnectionLimit = idleLimit;
    options.headTimeLimit = headLimit;
    // GET /slow exists only as a fault rule. The route is unknown, so the real answer after a 700
    // ms delay is 404, well past the idle limit.
    options.faultRules = {QStringLiteral("GET /slow$:delay=700")};
    startServer(options);
  }

protected:
  RawClient client() const { return RawClient(QUrl(app().baseUrl()).port()); }
};

TEST_F(IdleConnections, AreClosedButNotWhileServedOrSendingAndHeadsHaveALimit)
{
  // JSON replies end with }, which marks a whole reply.
  const auto wholeReply = [](const QByteArray& received) { return received.endsWith("}"); };
  {
    SCOPED_TRACE("a reply slower than the limit, then silence");
    RawClient raw = client();
    raw.send("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const QByteArray reply = raw.receive(wholeReply);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 404")) << "closed while its request was served: " << reply.toStdString();
    // After the slow reply the client stays silent, so the idle limit must close the connection
    // well inside the 20-second bound.
    raw.receiveUntilClosed();
    EXPECT_TRUE(raw.closed());
  }
  // Clients that keep sending, in pieces well within the idle limit, for longer than it or than
  // the head's limit in all.
  const QByteArray unknown = "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  // The address is unknown to the server, so a body that arrives whole gets 401. The x field only
  // makes the body longer, at 78 bytes.
  const QByteArray loginBody = "{\"email\":\"nobody-at-all@orvane.test\",\"password\":\"\",\"x\":\"" + QByteArray(20, 'x') + "\"}";
  const QByteArray login = "POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                           QByteArray::number(loginBody.size()) + "\r\n\r\n";
  const struct {
    const char* name;
    QList<std::pair<QByteArray, qsizetype>> parts;  // bytes, and the size of the pieces they go in
    QList<QByteArray> statuses;
  } steadyClients[] = {
      {"a head in pieces", {{unknown, 8}}, {"404"}},
      {"two heads on one connection, each within the head's limit", {{unknown, 6}, {unknown, 6}}, {"404", "404"}},
      {"a body in pieces for longer than a head may take", {{login, login.size()}, {loginBody, 4}}, {"401"}},
  };
  for (const auto& steady : steadyClients) {
    SCOPED_TRACE(steady.name);
    RawClient raw = client();
    for (const auto& [bytes, pieceSize] : steady.parts) {
      for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        raw.send(bytes.mid(at, pieceSize));
        // Each piece is followed by a 50 ms pause, a fifth of the idle limit. The 42-byte head in
        // 8-byte pieces takes 6 pauses, 300 ms, which is past the idle limit but never 250 ms
        // silent. In 6-byte pieces each head takes 350 ms, and the pair takes 700 ms in all. The
        // 78-byte body in 4-byte pieces takes 20 pauses, about a second.
        runUntil([] { return false; }, int(idleLimit.count() / 5));
      }
    }
    const QByteArray replies = raw.receive([&](const QByteArray& received) {
      return received.count("HTTP/1.1 ") == steady.statuses.size() && received.endsWith("}");
    });
    QList<QByteArray> statuses;
    for (qsizetype at = replies.indexOf("HTTP/1.1 "); at >= 0; at = replies.indexOf("HTTP/1.1 ", at + 1))
      statuses << replies.mid(at + 9, 3);
    EXPECT_EQ(statuses, steady.statuses) << replies.toStdString();
  }
  {
    SCOPED_TRACE("a head trickled in for longer than its limit");
    RawClient raw = client();
    raw.send("GET /nowhere HTTP/1.1\r\n");
    // The head never ends. Xs sent 50 ms apart keep the idle limit from firing, so only the 700 ms
    // head limit ends it with 408, after about 14 pieces. The 100 pieces only bound the loop.
    for (int piece = 0; piece < 100 && !raw.closed(); ++piece) {
      raw.send("X");
      runUntil([&] { return raw.closed(); }, int(idleLimit.count() / 5));
    }
    const QByteArray reply = raw.receiveUntilClosed();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 408")) << reply.toStdString();
    EXPECT_TRUE(raw.closed());
  }
}

// A body must keep a minimum rate once its first window has passed: a byte now and then would hold
// the connection for good.
class SlowBodies : public ServerSuite {
public:
  // A short window and a low rate make a trickle fail within a few windows.
  static constexpr auto window = std::chrono::milliseconds(300);

  static void SetUpTestSuite()
  {
    server::ServerOptions options = throwawayServerOptions();
    options.bodyRateWindow = window;
    options.minBodyBytesPerSecond = 1024;  // some 300 bytes a window
    startServer(options);
  }

protected:
  RawClient client() const { return RawClient(QUrl(app().baseUrl()).port()); }
};

TEST_F(SlowBodies, AreCutOffWhileBodiesAtAnUploadsPaceGetThrough)
{
  // The 1800-byte password brings the body to 1844 bytes.
  const QByteArray body = "{\"email\":\"nobody@orvane.test\",\"password\":\"" + QByteArray(1800, 'x') + "\"}";
  const QByteArray head = "POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n";
  // Pieces go every 30 ms. Four bytes each is about 133 bytes per second, far under the 1024
  // minimum, so that sender is cut off with 408. Sixty bytes each is 2000 bytes per second, so 31
  // pieces, about 930 ms, deliver the whole body across several windows, and the usual 401
  // follows.
  const struct {
    const char* name;
    qsizetype piece;  // sent every tenth of the window
    QByteArray status;
  } clients[] = {{"a trickle", 4, "408"}, {"a steady sender over several windows", 60, "401"}};
  for (const auto& sender : clients) {
    SCOPED_TRACE(sender.name);
    RawClient raw = client();
    raw.send(head);
    for (qsizetype at = 0; at < body.size() && !raw.closed(); at += sender.piece) {
      raw.send(body.mid(at, sender.piece));
      runUntil([&] { return raw.closed(); }, int(window.count() / 10));
    }
    // Waits for a JSON reply to end or for the connection to close, whichever comes first.
    const QByteArray reply = raw.receive([](const QByteArray& received) { return received.endsWith("}"); });
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 " + sender.status)) << reply.left(200).toStdString();
  }
}

struct MalformedHead {
  const char* name;
  QByteArray request;
  QByteArray status;
};

void PrintTo(const MalformedHead& c, std::ostream* out) { *out << c.name; }

class MalformedHeads : public RequestLimits, public ::testing::WithParamInterface<MalformedHead> {};

// Each case goes out in a single write, and the server must both answer with the expected status
// and hang up.
TEST_P(MalformedHeads, AreRefusedAndTheConnectionEnds)
{
  RawClient raw = client();
  raw.send(GetParam().request);
  const QByteArray reply = raw.receiveUntilClosed();
  EXPECT_TRUE(reply.startsWith("HTTP/1.1 " + GetParam().status)) << reply.left(200).toStdString();
  EXPECT_TRUE(raw.closed());
}

// Ambiguous framing, a folded header and a missing version get 400. Ambiguous framing here means a
// length beside chunked, two lengths, a negative length or a bad chunk size. An unknown transfer
// coding gets 501, a version other than 1.1 gets 505, and an unending head of more than 20 KiB
// gets 431.
INSTANTIATE_TEST_SUITE_P(
    Requests, MalformedHeads,
    ::testing::Values(
        MalformedHead{"length_and_chunked",
                      "POST /auth/login HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "400"},
        MalformedHead{"two_lengths", "POST /auth/login HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}", "400"},
        MalformedHead{"negative_length", "POST /auth/login HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "400"},
        MalformedHead{"other_transfer_coding", "POST /auth/login HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", "501"},
        MalformedHead{"bad_chunk_size", "POST /auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "400"},
        MalformedHead{"folded_header", "GET /song/list HTTP/1.1\r\nHost: a\r\n b\r\n\r\n", "400"},
        MalformedHead{"no_version", "GET /song/list\r\n\r\n", "400"},
        MalformedHead{"other_version", "GET /song/list HTTP/2.0\r\n\r\n", "505"},
        MalformedHead{"endless_head", "GET /song/list HTTP/1.1\r\nX: " + QByteArray(20 * 1024, 'x'), "431"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
