/*
 * Plays the server side of a WebSocket channel for tests. claims checks a raw connection's head
 * and, for a GET on path, records the address and authorization, then either answers 404 or hands
 * the socket to the WebSocket server. Accepted sockets receive send and sendText, their text
 * frames collect in received, and each disconnect adds an entry to ends.
 */
#include "scripted_channel.h"

#include <QJsonDocument>

namespace orvane::testing {

namespace {

QByteArray headerField(const QByteArray& head, const QByteArray& name)
{
  // Only the head up to the blank line is scanned; name must be lower case, because each field
  // name is lowered before the comparison.
  for (const QByteArray& line : head.left(head.indexOf("\r\n\r\n")).split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == name)
      return line.mid(colon + 1).trimmed();
  }
  return {};
}

}  // namespace

ScriptedChannel::ScriptedChannel() : server_(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode)
{
  connect(&server_, &QWebSocketServer::newConnection, this, [this] {
    while (QWebSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      sockets_.append(socket);
      connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        received.append(QJsonDocument::fromJson(text.toUtf8()).object());
      });
      // A closing frame from the app reaches the socket as a close of its own, answered at once.
      auto closed = std::make_shared<bool>(false);
      connect(socket, &QWebSocket::aboutToClose, this, [closed] { *closed = true; });
      connect(socket, &QWebSocket::disconnected, this, [this, socket, closed] {
        // The close code is recorded only when aboutToClose came first; a socket that dropped
        // without it gives nullopt.
        ends.append(*closed ? std::optional(socket->closeCode()) : std::nullopt);
        socket->deleteLater();
      });
    }
  });
}

bool ScriptedChannel::claims(QTcpSocket* socket)
{
  // peek leaves the bytes in the socket, so an unclaimed request stays readable by others, and an
  // accepted one reaches the WebSocket server whole.
  const QByteArray head = socket->peek(4096);
  if (!head.startsWith("GET " + path))
    return false;
  if (!head.contains("\r\n\r\n"))
    return true;  // the rest of the head is on its way
  // Cuts every signal connection the socket already had, so its first owner no longer reacts to
  // it.
  socket->disconnect();
  ++attempts;
  const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
  lastAddress = QUrl(QString::fromLatin1(target));
  lastAuthorization = headerField(head, "authorization");
  if (!accepting) {
    socket->readAll();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    return true;
  }
  server_.handleConnection(socket);
  // The head was already in the socket before the handover, so a queued readyRead is what makes
  // the WebSocket server read it.
  QMetaObject::invokeMethod(socket, [socket] { Q_EMIT socket->readyRead(); }, Qt::QueuedConnection);
  return true;
}

qsizetype ScriptedChannel::openCount() const
{
  return std::count_if(sockets_.begin(), sockets_.end(), [](const QPointer<QWebSocket>& socket) {
    return socket && socket->state() == QAbstractSocket::ConnectedState;
  });
}

void ScriptedChannel::send(const QJsonObject& frame)
{
  sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void ScriptedChannel::sendText(const QString& text)
{
  for (const auto& socket : sockets_) {
    if (socket)
      socket->sendTextMessage(text);
  }
}

void ScriptedChannel::dropAll()
{
  // sockets_ is emptied first, so later sends reach none of the dropped sockets.
  for (const auto& socket : std::exchange(sockets_, {})) {
    if (socket)
      socket->abort();
  }
}

QList<QJsonObject> framesOfType(const QList<QJsonObject>& frames, const QString& type)
{
  QList<QJsonObject> found;
  for (const QJsonObject& frame : frames) {
    if (frame.value(QStringLiteral("type")).toString() == type)
      found.append(frame);
  }
  return found;
}

QList<QJsonObject> ScriptedChannel::receivedOfType(const QString& type) const { return framesOfType(received, type); }

}  // namespace orvane::testing
