// A connection whose client stops taking its reply: the server lets it go once the reply has been
// slower than the minimum rate for longer than the idle limit, and a reader at any usable pace
// gets all of it.
#include "http/http_connection.h"
#include "http/response_writer.h"

#include "support/event_loop.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

constexpr qint64 replyBytes = 16 * 1024 * 1024;

// One served connection with short limits, whose every request is answered with a large body;
// the client sends its requests at once.
struct ServedConnection {
  explicit ServedConnection(qint64 bytesPerReply = replyBytes, int requests = 1)
  {
    listener.listen(QHostAddress::LocalHost);
    // Qt reads ahead without bound unless told: this client takes a byte at a time, like a stalled
    // reader whose kernel buffer is full.
    client.setReadBufferSize(1);
    client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    EXPECT_TRUE(runUntil([&] { return listener.hasPendingConnections(); }));
    served = listener.nextPendingConnection();
    const server::HttpConnection::TimeLimits limits{std::chrono::milliseconds(200), std::chrono::seconds(5),
                                                    std::chrono::milliseconds(100), 1024};
    new server::HttpConnection(
        served, [](const QByteArray&, const QString&) { return server::BodyRule{1024, false}; },
        [](server::HttpConnection&, const server::Request&) {},
        [this, bytesPerReply](server::HttpConnection& connection, server::Request, bool keepAlive) {
          ++answered;
          server::Response large;
          large.status = 200;
          large.body = QByteArray(bytesPerReply, 'x');
          server::writeResponse(connection.socket(), large, !keepAlive, false, [&connection] { connection.replied(); });
        },
        limits);
    client.write(QByteArray("GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").repeated(requests));
  }

  int answered = 0;
  QTcpServer listener;
  QTcpSocket client;
  QPointer<QTcpSocket> served;
};

TEST(SlowReaders, AreCutOffOnceTheyStopTakingTheReply)
{
  ServedConnection connection;
  EXPECT_TRUE(runUntil([&] { return connection.served.isNull(); })) << "the server still holds the socket";
}

TEST(SlowReaders, AReaderThatKeepsReadingGetsTheWholeReply)
{
  ServedConnection connection;
  connection.client.setReadBufferSize(0);
  qint64 received = 0;
  EXPECT_TRUE(runUntil([&] {
    received += connection.client.readAll().size();
    return received >= replyBytes;
  }));
}

// A client that sends request after request and reads none of the answers: the server answers
// the next only once the client takes the earlier ones, instead of holding every answer.
TEST(SlowReaders, GetTheirNextAnswerOnlyAsTheyTakeTheEarlierOnes)
{
  constexpr qint64 answerBytes = 1024 * 1024;
  constexpr int requests = 40;
  ServedConnection connection(answerBytes, requests);
  runUntil([&] { return false; }, 150);  // short of the reply pace's cut-off
  EXPECT_LT(connection.answered, requests / 2) << "answers were made for a client that took none";

  connection.client.setReadBufferSize(0);
  qint64 received = 0;
  EXPECT_TRUE(runUntil([&] {
    received += connection.client.readAll().size();
    return received >= requests * answerBytes;
  }));
  EXPECT_EQ(connection.answered, requests);
}

}  // namespace
