/*
 * Derives the address that per-source limits count a request under. plainAddress folds IPv4-mapped
 * IPv6 into IPv4, sourceAddress also cuts IPv6 to its /64, and clientSource walks X-Forwarded-For
 * from the right.
 */
#include "client_source.h"

#include <algorithm>
#include <iterator>

namespace orvane::server {

namespace {

QHostAddress plainAddress(const QHostAddress& address)
{
  bool isIpv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&isIpv4);
  return isIpv4 ? QHostAddress(ipv4) : address;
}

// "1.2.3.4", "1.2.3.4:5678", "2001:db8::1" or "[2001:db8::1]:443".
QHostAddress forwardedAddress(QByteArray entry)
{
  entry = entry.trimmed();
  if (entry.startsWith('['))
    entry = entry.mid(1, entry.indexOf(']') - 1);
  else if (entry.count(':') == 1)
    entry = entry.left(entry.indexOf(':'));
  return QHostAddress(QString::fromLatin1(entry));
}

}  // namespace

QHostAddress sourceAddress(const QHostAddress& address)
{
  const QHostAddress plain = plainAddress(address);
  if (plain.protocol() != QAbstractSocket::IPv6Protocol)
    return plain;
  Q_IPV6ADDR network = plain.toIPv6Address();
  // Bytes 8 to 15 are zeroed and the first 64 bits kept, so 2001:db8:0:1:aa::5 becomes
  // 2001:db8:0:1::.
  std::fill(std::begin(network.c) + 8, std::end(network.c), quint8(0));
  return QHostAddress(network);
}

bool isTrustedProxy(const QHostAddress& address, const QList<QHostAddress>& trustedProxies)
{
  for (const QHostAddress& proxy : trustedProxies) {
    if (plainAddress(proxy) == plainAddress(address))
      return true;
  }
  return false;
}

QHostAddress clientSource(const QHostAddress& peer, const QByteArray& forwardedFor, const QList<QHostAddress>& trustedProxies)
{
  QHostAddress source = plainAddress(peer);
  if (!isTrustedProxy(source, trustedProxies))
    return sourceAddress(source);
  const QList<QByteArray> hops = forwardedFor.split(',');
  // For example, with the peer trusted and the header "a, b, P2" where P2 is also trusted, P2 is
  // passed over, b is not trusted and becomes the source, and a is never read. An empty header
  // yields one empty entry, which is null, so the trusted peer stays the source.
  for (auto hop = hops.crbegin(); hop != hops.crend(); ++hop) {
    const QHostAddress claimed = forwardedAddress(*hop);
    // An entry that is no address stops the walk: nothing left of it can be believed.
    if (claimed.isNull())
      break;
    source = plainAddress(claimed);
    if (!isTrustedProxy(source, trustedProxies))
      break;
  }
  return sourceAddress(source);
}

}  // namespace orvane::server
