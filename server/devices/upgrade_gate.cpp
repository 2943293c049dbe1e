/*
 * Sorts each accepted TCP connection by its first bytes before any other code reads it.
 * incomingConnection checks the socket against ConnectionCount and starts a deadline for the
 * request head. inspect only peeks, and it waits until the bytes either depart from "GET <path>"
 * or hold a whole head. It then passes the socket, unparented, to the upgrade taker with its
 * target and Authorization value, or passes it unread to the HTTP taker. The "orvaneGateDone"
 * property marks a socket that has left the gate, so the deadline no longer aborts it.
 */
#include "upgrade_gate.h"

#include "http/request_reader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace orvane::server {

namespace {

// A client that sends no whole head in this time is not served.
constexpr std::chrono::seconds headTimeLimit{15};

// The value of the head's first field of that (lower-case) name; empty without one.
QByteArray fieldOf(const QByteArray& head, const QByteArray& name)
{
  // Lines split on LF only, and trimmed() removes the CR left at each end. A colon at position 0
  // does not start a field.
  for (const QByteArray& line : head.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == name)
      return line.mid(colon + 1).trimmed();
  }
  return {};
}

bool asksForWebSocket(const QByteArray& head) { return fieldOf(head, "upgrade").toLower() == "websocket"; }

}  // namespace

void UpgradeGate::refuse(QTcpSocket* socket, const QByteArray& status, const QString& detail)
{
  // The socket is deleted once the peer is gone. disconnectFromHost first flushes the answer
  // written below.
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  const QByteArray body =
      detail.isEmpty() ? QByteArray() : QJsonDocument(QJsonObject{{QStringLiteral("detail"), detail}}).toJson(QJsonDocument::Compact);
  socket->write("HTTP/1.1 " + status + (body.isEmpty() ? QByteArray() : "\r\nContent-Type: application/json") +
                "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  socket->disconnectFromHost();
}

UpgradeGate::UpgradeGate(QString channelPath, ConnectionCount& connections, UpgradeTaker takeUpgrade,
                         ConnectionTaker takeHttp, QObject* parent)
    : QTcpServer(parent),
      requestPrefix_("GET " + channelPath.toUtf8()),
      connections_(connections),
      takeUpgrade_(std::move(takeUpgrade)),
      takeHttp_(std::move(takeHttp))
{
}

void UpgradeGate::incomingConnection(qintptr descriptor)
{
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  if (!connections_.admit(socket)) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // The timer is parented to the socket and dies with it. It aborts only a socket that inspect or
  // handOver has not yet marked.
  QTimer::singleShot(headTimeLimit, socket, [socket] {
    if (socket->property("orvaneGateDone").isNull())
      socket->abort();
  });
}

void UpgradeGate::inspect(QTcpSocket* socket)
{
  const QByteArray head = socket->peek(RequestReader::headLimit);
  // Only as much as has arrived is compared. A partial "GE" keeps waiting, while any differing
  // byte hands the connection on at once.
  const qsizetype compared = std::min(head.size(), requestPrefix_.size());
  if (head.left(compared) != requestPrefix_.left(compared)) {
    handOver(socket);
    return;
  }
  const qsizetype end = head.indexOf("\r\n\r\n");
  if (end < 0) {
    // Without the blank line, a head that has already reached the peek limit can never end here
    // and is refused. A shorter one waits for more data.
    if (head.size() >= RequestReader::headLimit) {
      socket->setProperty("orvaneGateDone", true);
      disconnect(socket, nullptr, this, nullptr);
      refuse(socket, "431 Request Header Fields Too Large");
    }
    return;
  }
  const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
  // The target is the request line's second word. When that word is missing, value(1) gives an
  // empty URL, which fails the path check.
  const QUrl target = QUrl(QString::fromLatin1(requestLine.value(1)));
  // Only the channel's own path itself; "/devices/remote-x" is an ordinary request.
  if (target.path() != QString::fromLatin1(requestPrefix_.mid(4)) || !asksForWebSocket(head.left(end))) {
    handOver(socket);
    return;
  }
  socket->setProperty("orvaneGateDone", true);
  disconnect(socket, nullptr, this, nullptr);
  // The socket leaves the gate's cleanup and parent, so after this the upgrade taker alone decides
  // when it is deleted.
  disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  socket->setParent(nullptr);
  takeUpgrade_(socket, target, fieldOf(head.left(end), "authorization"));
}

void UpgradeGate::handOver(QTcpSocket* socket)
{
  socket->setProperty("orvaneGateDone", true);
  disconnect(socket, nullptr, this, nullptr);
  // Unlike an upgrade, the socket keeps the gate as its parent.
  disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  takeHttp_(socket);
}

}  // namespace orvane::server
