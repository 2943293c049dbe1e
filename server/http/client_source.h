#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>

namespace orvane::server {

// The address a request comes from, for limits that count per source. It is the peer, unless the
// peer is one of the trusted reverse proxies: then it is the right-most address of
// X-Forwarded-For that is not itself a trusted proxy (each proxy appends the address it saw, so
// the ones to the left are whatever the client claimed). From anyone else the header is ignored.
// IPv4 addresses arriving on an IPv6 socket count as IPv4, and an IPv6 client counts as its /64
// network: one host commonly holds all of one. Forwarded entries may carry a port.
QHostAddress clientSource(const QHostAddress& peer, const QByteArray& forwardedFor, const QList<QHostAddress>& trustedProxies);
// The address as a source: IPv4 on an IPv6 socket as IPv4, IPv6 as its /64 network.
QHostAddress sourceAddress(const QHostAddress& address);
bool isTrustedProxy(const QHostAddress& address, const QList<QHostAddress>& trustedProxies);

}  // namespace orvane::server
