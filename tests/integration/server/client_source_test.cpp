/*
 * Checks server::clientSource, which picks the address that per-source limits count. It takes a
 * connection's peer address, its X-Forwarded-For value and the list of trusted proxies. Each table
 * row gives the peer, the header and the address expected.
 */
#include "http/client_source.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct SourceCase {
  const char* what;
  const char* peer;
  QByteArray forwardedFor;
  const char* expected;
};

// Limits count per source, so a client must not choose its own by sending a header.
TEST(ClientSource, ForwardedAddressesAreBelievedOnlyFromTrustedProxies)
{
  const QList<QHostAddress> trusted{QHostAddress(QStringLiteral("10.0.0.1")), QHostAddress(QStringLiteral("10.0.0.2"))};
  const SourceCase cases[] = {
      {"a direct client's header is ignored", "198.51.100.7", "203.0.113.5", "198.51.100.7"},
      {"a trusted proxy names its client", "10.0.0.1", "203.0.113.5", "203.0.113.5"},
      {"what the client prepended is ignored", "10.0.0.1", "1.2.3.4, 203.0.113.5", "203.0.113.5"},
      {"trusted proxies in a chain are skipped", "10.0.0.1", "1.2.3.4,198.51.100.7 , 10.0.0.2", "198.51.100.7"},
      {"a trusted proxy without the header is the source", "10.0.0.1", "", "10.0.0.1"},
      {"a damaged entry ends the walk", "10.0.0.1", "198.51.100.7, not-an-address", "10.0.0.1"},
      {"an IPv6 client counts as its /64 network", "10.0.0.1", "2001:db8:0:7:1:2:3:4", "2001:db8:0:7::"},
      {"a forwarded IPv4 entry may carry a port", "10.0.0.1", "198.51.100.7:5678", "198.51.100.7"},
      {"a forwarded IPv6 entry may carry a port", "10.0.0.1", "[2001:db8::1]:443", "2001:db8::"},
      {"a direct IPv6 client counts as its /64 network", "2001:db8:0:9::5", "", "2001:db8:0:9::"},
      {"IPv4 on an IPv6 socket counts as IPv4", "::ffff:127.0.0.2", "", "127.0.0.2"},
      {"a mapped trusted proxy is still trusted", "::ffff:10.0.0.2", "203.0.113.9", "203.0.113.9"},
  };
  for (const SourceCase& c : cases) {
    // SCOPED_TRACE puts the case text on every failure in this iteration.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(server::clientSource(QHostAddress(QString::fromLatin1(c.peer)), c.forwardedFor, trusted),
              QHostAddress(QString::fromLatin1(c.expected)));
  }
}

}  // namespace
