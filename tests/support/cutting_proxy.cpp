/*
 * Each accepted client gets its own upstream socket to targetPort, and the two are held in a
 * shared Pair captured by the signal handlers. Bytes from client to server go through forward,
 * which records the request line and cuts the connection when the running byte count reaches
 * cutEvery. Bytes from server to client go through passReply, which can truncate the body of one
 * chosen reply. The counters sinceCut_, forwarded_ and cuts_ are shared by every connection, so
 * cuts fall at cumulative byte positions rather than per connection.
 */
#include "cutting_proxy.h"

namespace orvane::testing {

CuttingProxy::CuttingProxy(quint16 targetPort, qint64 cutEvery) : targetPort_(targetPort), cutEvery_(cutEvery)
{
  listener_.listen(QHostAddress::LocalHost, 0);
  connect(&listener_, &QTcpServer::newConnection, this, &CuttingProxy::accept);
}

QString CuttingProxy::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(listener_.serverPort()); }

void CuttingProxy::breakReply(const QString& pathEnd, qint64 bodyBytes)
{
  replyToBreak_ = pathEnd;
  replyBodyBytes_ = bodyBytes;
}

void CuttingProxy::accept()
{
  while (QTcpSocket* client = listener_.nextPendingConnection()) {
    // After a broken reply, new connections are aborted at once until letThrough clears refusing_.
    if (refusing_) {
      client->abort();
      client->deleteLater();
      continue;
    }
    // The upstream socket is a child of the client socket, so deleting the client on disconnect
    // deletes it too. The QPointers in Pair then read null and the handlers skip.
    auto* server = new QTcpSocket(client);
    const auto pair = std::make_shared<Pair>(Pair{client, server});
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QTcpSocket::readyRead, this, [this, pair] {
      // Client bytes that arrive before the upstream connection is up stay buffered in the client
      // socket; the connected handler forwards them.
      if (pair->client && pair->server && pair->server->state() == QAbstractSocket::ConnectedState)
        forward(pair, true);
    });
    connect(server, &QTcpSocket::connected, this, [this, pair] {
      if (pair->client && pair->server)
        forward(pair, true);
    });
    connect(server, &QTcpSocket::readyRead, this, [this, pair] {
      if (pair->client && pair->server)
        forward(pair, false);
    });
    connect(server, &QTcpSocket::disconnected, this, [pair] {
      if (pair->client)
        pair->client->disconnectFromHost();
    });
    server->connectToHost(QHostAddress::LocalHost, targetPort_);
  }
}

void CuttingProxy::forward(const std::shared_ptr<Pair>& pair, bool towardsServer)
{
  QTcpSocket& from = towardsServer ? *pair->client : *pair->server;
  QTcpSocket& to = towardsServer ? *pair->server : *pair->client;
  const QByteArray bytes = from.readAll();
  if (!towardsServer) {
    passReply(*pair, bytes);
    return;
  }
  noteRequestLine(*pair, bytes);
  // With cutEvery 1000 and 900 bytes sent since the last cut, room is 100. A 50-byte chunk passes
  // whole, while a 100-byte or 300-byte chunk sends its first 100 bytes and then both sockets are
  // aborted.
  const qint64 room = cutEvery_ - sinceCut_;
  if (cutEvery_ == 0 || bytes.size() < room) {
    sinceCut_ += bytes.size();
    forwarded_ += bytes.size();
    to.write(bytes);
    return;
  }
  // The connection breaks part-way through what the client sent.
  to.write(bytes.left(room));
  forwarded_ += room;
  sinceCut_ = 0;
  ++cuts_;
  to.flush();
  cut(*pair);
}

void CuttingProxy::noteRequestLine(Pair& pair, const QByteArray& bytes)
{
  // Only the bytes up to the first complete line are kept; later chunks of the same connection are
  // not accumulated.
  if (pair.requestLine.contains("\r\n"))
    return;
  pair.requestLine += bytes;
  const qsizetype lineEnd = pair.requestLine.indexOf("\r\n");
  if (lineEnd < 0 || replyToBreak_.isEmpty())
    return;
  // "GET /path HTTP/1.1"
  const QList<QByteArray> parts = pair.requestLine.left(lineEnd).split(' ');
  // Only the path, the second word, is matched, and the first match clears replyToBreak_, so just
  // one reply is broken.
  if (parts.size() >= 2 && QString::fromLatin1(parts[1]).endsWith(replyToBreak_)) {
    pair.bodyAllowed = replyBodyBytes_;
    replyToBreak_.clear();
  }
}

void CuttingProxy::passReply(Pair& pair, const QByteArray& bytes)
{
  if (!pair.bodyAllowed) {
    pair.client->write(bytes);
    return;
  }
  QByteArray body = bytes;
  if (!pair.inBody) {
    pair.replyHead += bytes;
    const qsizetype headEnd = pair.replyHead.indexOf("\r\n\r\n");
    if (headEnd < 0) {
      pair.client->write(bytes);
      return;
    }
    pair.inBody = true;
    // Bytes past the end of the head are the start of the body; the head's share of this chunk is
    // written in full.
    body = pair.replyHead.mid(headEnd + 4);
    pair.client->write(bytes.left(bytes.size() - body.size()));
  }
  if (body.size() < *pair.bodyAllowed) {
    *pair.bodyAllowed -= body.size();
    pair.client->write(body);
    return;
  }
  // The server goes away: what it sent up to here still reaches the client, in order, before the
  // connection closes.
  pair.client->write(body.left(*pair.bodyAllowed));
  pair.bodyAllowed = 0;
  refusing_ = true;
  pair.server->abort();
  pair.client->disconnectFromHost();
}

void CuttingProxy::cut(const Pair& pair)
{
  if (pair.client)
    pair.client->abort();
  if (pair.server)
    pair.server->abort();
}

}  // namespace orvane::testing
