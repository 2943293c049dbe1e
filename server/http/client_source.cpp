#include "client_source.h"

namespace orvane::server {

namespace {

QHostAddress plainAddress(const QHostAddress& address)
{
  bool isIpv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&isIpv4);
  return isIpv4 ? QHostAddress(ipv4) : address;
}

bool isTrusted(const QHostAddress& address, const QList<QHostAddress>& trustedProxies)
{
  for (const QHostAddress& proxy : trustedProxies) {
    if (plainAddress(proxy) == address)
      return true;
  }
  return false;
}

}  // namespace

QHostAddress clientSource(const QHostAddress& peer, const QByteArray& forwardedFor, const QList<QHostAddress>& trustedProxies)
{
  QHostAddress source = plainAddress(peer);
  if (!isTrusted(source, trustedProxies))
    return source;
  const QList<QByteArray> hops = forwardedFor.split(',');
  for (auto hop = hops.crbegin(); hop != hops.crend(); ++hop) {
    const QHostAddress claimed(QString::fromLatin1(hop->trimmed()));
    // An entry that is no address stops the walk: nothing left of it can be believed.
    if (claimed.isNull())
      break;
    source = plainAddress(claimed);
    if (!isTrusted(source, trustedProxies))
      break;
  }
  return source;
}

}  // namespace orvane::server
