#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

namespace orvane::testing {

// The frames of one "type" among those received, in order.
QList<QJsonObject> framesOfType(const QList<QJsonObject>& frames, const QString& type);

// The device channel of a scripted server: turns the app's connections away until it is told to
// accept them, then keeps what they send and sends what the test gives it.
class ScriptedChannel : public QObject {
  Q_OBJECT
public:
  static inline const QByteArray path = "/devices/remote";

  ScriptedChannel();
  // Takes a connection whose request goes to the channel; false: not a channel request.
  bool claims(QTcpSocket* socket);

  bool accepting = false;
  int attempts = 0;
  // The address of the last attempt, query included, and its Authorization header.
  QUrl lastAddress;
  QByteArray lastAuthorization;
  QList<QJsonObject> received;
  // How each connection that ended was ended by the app: the code of its closing frame, or none
  // when the connection just dropped.
  QList<std::optional<QWebSocketProtocol::CloseCode>> ends;

  qsizetype openCount() const;
  void send(const QJsonObject& frame);
  void sendText(const QString& text);
  void dropAll();
  QList<QJsonObject> receivedOfType(const QString& type) const;

private:
  QWebSocketServer server_;
  QList<QPointer<QWebSocket>> sockets_;
};

}  // namespace orvane::testing
