#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvane::testing {

// A TCP proxy on 127.0.0.1 in front of a loopback server that breaks the connection it is
// carrying each time another cutEvery bytes have gone towards the server, as a flaky network
// would. It counts every byte it passed on, so a test can tell what was sent twice.
class CuttingProxy : public QObject {
  Q_OBJECT
public:
  CuttingProxy(quint16 targetPort, qint64 cutEvery);

  QString baseUrl() const;
  qint64 bytesTowardsServer() const { return forwarded_; }
  int cuts() const { return cuts_; }

private:
  struct Pair {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> server;
  };
  void accept();
  void forward(QTcpSocket& from, QTcpSocket& to, bool towardsServer);
  void cut(const Pair& pair);

  QTcpServer listener_;
  quint16 targetPort_;
  qint64 cutEvery_;
  qint64 forwarded_ = 0;
  qint64 sinceCut_ = 0;
  int cuts_ = 0;
};

}  // namespace orvane::testing
