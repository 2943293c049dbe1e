#include "connection_count.h"

#include "client_source.h"

#include <QTcpSocket>

#include <memory>
#include <utility>

namespace orvane::server {

bool ConnectionCount::admit(QTcpSocket* socket)
{
  // The peer itself: whom a proxy forwards for is not known before a request is read.
  const QHostAddress source = sourceAddress(socket->peerAddress());
  const bool proxy = isTrustedProxy(socket->peerAddress(), trustedProxies_);
  if (total_ >= limits_.total || (!proxy && perSource_.value(source) >= limits_.perSource))
    return false;
  ++total_;
  ++perSource_[source];
  // Whichever comes first, once: a socket handed to the device channel may be kept after it closes.
  auto released = std::make_shared<bool>(false);
  const auto release = [this, source, released] {
    if (!std::exchange(*released, true))
      this->release(source);
  };
  connect(socket, &QTcpSocket::disconnected, this, release);
  connect(socket, &QObject::destroyed, this, release);
  return true;
}

void ConnectionCount::release(const QHostAddress& source)
{
  --total_;
  if (--perSource_[source] <= 0)
    perSource_.remove(source);
}

}  // namespace orvane::server
