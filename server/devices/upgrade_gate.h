#pragma once

#include "http/connection_count.h"

#include <QTcpServer>

#include <functional>

namespace orvane::server {

// The listening socket of the server. It reads the head of every new connection before anyone
// else: a WebSocket upgrade to the channel's path goes to `takeUpgrade` with its target and its
// Authorization header (it answers a refusal itself, before any handshake), every other
// connection goes on unread to `takeHttp`.
class UpgradeGate final : public QTcpServer {
  Q_OBJECT
public:
  using UpgradeTaker = std::function<void(QTcpSocket* socket, const QUrl& target, const QByteArray& authorization)>;
  using ConnectionTaker = std::function<void(QTcpSocket* socket)>;

  // A connection over the count's limits is closed at once, before anything of it is read.
  UpgradeGate(QString channelPath, ConnectionCount& connections, UpgradeTaker takeUpgrade, ConnectionTaker takeHttp,
              QObject* parent = nullptr);

  // Answers a request with the status (and a JSON "detail" when given), closes the connection and
  // lets the socket go.
  static void refuse(QTcpSocket* socket, const QByteArray& status, const QString& detail = {});

protected:
  void incomingConnection(qintptr descriptor) override;

private:
  void inspect(QTcpSocket* socket);
  void handOver(QTcpSocket* socket);

  QByteArray requestPrefix_;
  ConnectionCount& connections_;
  UpgradeTaker takeUpgrade_;
  ConnectionTaker takeHttp_;
};

}  // namespace orvane::server
