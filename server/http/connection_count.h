#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QTcpSocket;

namespace orvane::server {

// Open connections per source and in all, so that one host cannot hold every socket the process
// may open. Trusted proxies carry many clients and count only towards the total.
class ConnectionCount final : public QObject {
public:
  struct Limits {
    int perSource = 64;
    int total = 4096;
  };

  ConnectionCount(Limits limits, QList<QHostAddress> trustedProxies)
      : limits_(limits), trustedProxies_(std::move(trustedProxies))
  {
  }

  // Counts the socket until it disconnects or is deleted; false, with nothing counted, when its
  // source or the server is at its limit.
  bool admit(QTcpSocket* socket);

private:
  void release(const QHostAddress& source);

  Limits limits_;
  QList<QHostAddress> trustedProxies_;
  QHash<QHostAddress, int> perSource_;
  int total_ = 0;
};

}  // namespace orvane::server
