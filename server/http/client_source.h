#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>

namespace orvane::server {

// The address a request comes from, for limits that count per source. It is the peer, unless the
// peer is one of the trusted reverse proxies: then it is the right-most address of
// X-Forwarded-For that is not itself a trusted proxy (each proxy appends the address it saw, so
// the ones to the left are whatever the client claimed). From anyone else the header is ignored.
// IPv4 addresses arriving on an IPv6 socket count as IPv4.
QHostAddress clientSource(const QHostAddress& peer, const QByteArray& forwardedFor, const QList<QHostAddress>& trustedProxies);

}  // namespace orvane::server
