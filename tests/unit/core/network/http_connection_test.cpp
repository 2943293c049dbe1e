// The upload's HTTP/1.1 connection: reading replies of every framing, keeping the connection
// between requests, opening it again when the server closed it, time limits and header safety.
#include "core/network/http_connection.h"
#include "core/network/http_reply_reader.h"

#include "core/failure/errors.h"

#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// One reply fed to HttpReplyReader, together with the status, body and connection reuse expected
// after it.
struct ReplyCase {
  const char* name;
  QByteArray bytes;
  bool closes;  // the connection closes after the bytes
  int status;
  QByteArray body;
  bool keepsConnection;
};

// Makes googletest print only the case name in failure messages, instead of dumping the raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

class ReplyFraming : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyFraming, GivesStatusBodyAndWhetherTheConnectionStays)
{
  const ReplyCase& c = GetParam();
  // Whole, and one byte at a time: a reply may arrive in any pieces.
  for (const bool byteByByte : {false, true}) {
    HttpReplyReader reader;
    bool complete = false;
    if (byteByByte) {
      for (const char byte : c.bytes)
        complete = reader.feed(QByteArray(1, byte)) || complete;
    } else {
      complete = reader.feed(c.bytes);
    }
    // A reply framed by the connection closing only ends at close, so closedCompletes decides the
    // result instead of feed.
    if (c.closes)
      complete = reader.closedCompletes();
    ASSERT_TRUE(complete) << (byteByByte ? "byte by byte" : "whole");
    EXPECT_EQ(reader.status(), c.status);
    EXPECT_EQ(reader.body(), c.body);
    EXPECT_EQ(reader.keepsConnection(), c.keepsConnection);
  }
}

// The cases cover Content-Length, chunks with an ignored ";x=y" extension, a trailer after the
// last chunk, a body read until close, 204 with no body, and a 100 Continue skipped before the
// real reply. They also check that "Connection: close" or HTTP/1.0 means the connection is not
// kept.
INSTANTIATE_TEST_SUITE_P(
    HttpReplies, ReplyFraming,
    ::testing::Values(
        ReplyCase{"length", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}", false, 200, "{}", true},
        ReplyCase{"chunks", "HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", false, 201,
                  "abcde", true},
        ReplyCase{"chunks_with_trailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nz\r\n0\r\nX-T: 1\r\n\r\n", false, 200, "z",
                  true},
        ReplyCase{"until_close", "HTTP/1.1 200 OK\r\n\r\nall of it", true, 200, "all of it", false},
        ReplyCase{"no_content", "HTTP/1.1 204 No Content\r\n\r\n", false, 204, "", true},
        ReplyCase{"interim_first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 409 Conflict\r\nContent-Length: 1\r\n\r\nx", false, 409, "x", true},
        ReplyCase{"server_closes", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", false, 200, "", false},
        ReplyCase{"old_version", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", false, 200, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpReplies, WhatIsNoHttpReplyIsRefused)
{
  // These inputs are not HTTP, have a non-numeric status, a header without a colon, a negative or
  // oversized Content-Length, a non-hex chunk size, or a 70 KiB header block that never ends.
  const QList<QByteArray> malformed{
      "SSH-2.0-OpenSSH\r\n\r\n",
      "HTTP/1.1 abc OK\r\n\r\n",
      "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
      "HTTP/1.1 200 OK\r\n" + QByteArray(70 * 1024, 'h'),
  };
  for (const QByteArray& bytes : malformed) {
    HttpReplyReader reader;
    EXPECT_THROW(reader.feed(bytes), FormatError) << bytes.left(40).toStdString();
  }
  HttpReplyReader cut;
  // Only 3 of the 10 announced body bytes arrive, so neither feed nor a close completes the reply.
  EXPECT_FALSE(cut.feed("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"));
  EXPECT_FALSE(cut.closedCompletes()) << "a body cut short is no reply";
}

// A loopback HTTP/1.1 server that keeps connections open, answers "ok" to each request once its
// body is in, and counts connections; it can close every connection after one reply.
class KeepAliveServer : public QObject {
public:
  // Listens on a free loopback port (port 0), counts each accepted socket, and serves that socket
  // whenever bytes arrive.
  explicit KeepAliveServer(bool closeAfterEachReply = false) : closeAfterEachReply_(closeAfterEachReply)
  {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(*socket); });
      }
    });
  }
  QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path)); }

  int connections = 0;
  QList<QByteArray> requests;
  bool answer = true;

private:
  void serve(QTcpSocket& socket)
  {
    // Each socket keeps its own buffer, because a request can arrive in pieces and several
    // requests can follow one another on one connection.
    QByteArray& buffer = buffers_[&socket];
    buffer += socket.readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
      return;
    qsizetype length = 0;
    for (const QByteArray& line : buffer.left(headEnd).split('\n')) {
      // The header name is matched in any letter case; mid(15) skips the 15 characters of
      // "content-length:".
      if (line.toLower().startsWith("content-length:"))
        length = line.mid(15).trimmed().toLongLong();
    }
    // Waits for the head, the 4 bytes of the blank line, and the whole body. For example, a head
    // ending at offset 100 with a length of 5 needs 109 bytes.
    if (buffer.size() < headEnd + 4 + length)
      return;
    requests.append(buffer.left(headEnd + 4 + length));
    // Dropping the served request lets the next one on the same socket start at the front of the
    // buffer.
    buffer.remove(0, headEnd + 4 + length);
    // With answer false, the request is still recorded, which lets the timeout test see it arrive
    // while no reply is ever sent.
    if (!answer)
      return;
    socket.write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    if (closeAfterEachReply_)
      socket.disconnectFromHost();
  }

  QTcpServer server_;
  bool closeAfterEachReply_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

struct Connection : ::testing::Test {
  VirtualClock clock;
  HttpConnection connection{clock};

  Pending<ApiReply> send(const QUrl& url, QList<HttpConnection::BodyPart> body = {}, HttpConnection::Headers headers = {})
  {
    // Every request in these tests is a PUT with a 30-second limit.
    return Pending<ApiReply>(connection.send("PUT", url, std::move(headers), std::move(body), 30s));
  }
};

TEST_F(Connection, RequestsShareOneConnectionAndBodiesArriveWhole)
{
  KeepAliveServer server;
  auto device = std::make_shared<QBuffer>();
  device->setData(QByteArray(700 * 1024, 'd'));
  device->open(QIODevice::ReadOnly);
  for (int i = 0; i < 3; ++i) {
    auto reply = send(server.url(QStringLiteral("/song/uploads/u1?offset=%1").arg(i)),
                      {{"head-"}, {{}, device, device->size()}, {"-tail"}}, {{"Authorization", "Bearer tk"}});
    ASSERT_TRUE(reply.finish());
    EXPECT_EQ(reply.value().status, 200);
    EXPECT_EQ(reply.value().body, "ok");
  }
  // Three requests in a row reuse the single keep-alive connection.
  EXPECT_EQ(server.connections, 1);
  ASSERT_EQ(server.requests.size(), 3);
  const QByteArray& last = server.requests.last();
  EXPECT_TRUE(last.startsWith("PUT /song/uploads/u1?offset=2 HTTP/1.1\r\nHost: 127.0.0.1:"));
  EXPECT_TRUE(last.contains("\r\nAuthorization: Bearer tk\r\n"));
  // Content-Length is the sum of the parts: 5 + 716,800 + 5 = 716,810.
  EXPECT_TRUE(last.contains("\r\nContent-Length: " + QByteArray::number(5 + 700 * 1024 + 5) + "\r\n"));
  EXPECT_TRUE(last.endsWith("head-" + QByteArray(700 * 1024, 'd') + "-tail")) << "the device is sent from its start each time";
}

TEST_F(Connection, AConnectionTheServerClosedIsOpenedAgain)
{
  KeepAliveServer server(true);
  for (int i = 0; i < 2; ++i) {
    auto reply = send(server.url(QStringLiteral("/x")), {{"piece"}});
    ASSERT_TRUE(reply.finish());
    EXPECT_EQ(reply.value().status, 200);
  }
  // The server closes after each reply, so the second request has to open a new connection, making
  // two in total.
  EXPECT_EQ(server.connections, 2);
}

TEST_F(Connection, NoAnswerWithinTheLimitIsATimeOut)
{
  KeepAliveServer server;
  server.answer = false;
  auto reply = send(server.url(QStringLiteral("/x")), {{"piece"}});
  ASSERT_TRUE(runUntil([&] { return server.requests.size() == 1; }));
  // Advancing the virtual clock by the full 30-second limit ends the request with a TransportError
  // that carries the timeout text.
  clock.advance(30s);
  ASSERT_TRUE(reply.finish());
  try {
    reply.value();
    ADD_FAILURE() << "a reply came";
  } catch (const TransportError& error) {
    EXPECT_STREQ(error.what(), "The request timed out.");
  }
}

TEST_F(Connection, ALineBreakInAHeaderIsNeverSent)
{
  KeepAliveServer server;
  auto reply = send(server.url(QStringLiteral("/x")), {}, {{"Authorization", "Bearer tk\r\nX-Evil: 1"}});
  ASSERT_TRUE(reply.finish());
  // A header value that contains CR LF is rejected with invalid_argument.
  EXPECT_THROW(reply.value(), std::invalid_argument);
  // Lets any pending connection attempt reach the server before checking that none was made.
  flushEvents();
  EXPECT_EQ(server.connections, 0);
}

TEST_F(Connection, NoServerIsATransportError)
{
  // Opening and then closing a listener yields a loopback port on which nothing is listening.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  const quint16 port = closed.serverPort();
  closed.close();
  auto reply = send(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
  ASSERT_TRUE(reply.finish());
  EXPECT_THROW(reply.value(), TransportError);
}

}  // namespace
