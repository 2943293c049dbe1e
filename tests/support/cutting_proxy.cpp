#include "cutting_proxy.h"

namespace orvane::testing {

CuttingProxy::CuttingProxy(quint16 targetPort, qint64 cutEvery) : targetPort_(targetPort), cutEvery_(cutEvery)
{
  listener_.listen(QHostAddress::LocalHost, 0);
  connect(&listener_, &QTcpServer::newConnection, this, &CuttingProxy::accept);
}

QString CuttingProxy::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(listener_.serverPort()); }

void CuttingProxy::accept()
{
  while (QTcpSocket* client = listener_.nextPendingConnection()) {
    auto* server = new QTcpSocket(client);
    const Pair pair{client, server};
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QTcpSocket::readyRead, this, [this, pair] {
      if (pair.client && pair.server && pair.server->state() == QAbstractSocket::ConnectedState)
        forward(*pair.client, *pair.server, true);
    });
    connect(server, &QTcpSocket::connected, this, [this, pair] {
      if (pair.client && pair.server)
        forward(*pair.client, *pair.server, true);
    });
    connect(server, &QTcpSocket::readyRead, this, [this, pair] {
      if (pair.client && pair.server)
        forward(*pair.server, *pair.client, false);
    });
    connect(server, &QTcpSocket::disconnected, this, [pair] {
      if (pair.client)
        pair.client->disconnectFromHost();
    });
    server->connectToHost(QHostAddress::LocalHost, targetPort_);
  }
}

void CuttingProxy::forward(QTcpSocket& from, QTcpSocket& to, bool towardsServer)
{
  const QByteArray bytes = from.readAll();
  if (!towardsServer) {
    to.write(bytes);
    return;
  }
  const qint64 room = cutEvery_ - sinceCut_;
  if (bytes.size() < room) {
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
  cut({&from, &to});
}

void CuttingProxy::cut(const Pair& pair)
{
  if (pair.client)
    pair.client->abort();
  if (pair.server)
    pair.server->abort();
}

}  // namespace orvane::testing
