#pragma once

#include <QString>

#include <optional>

namespace orvane {

// A server's address as typed on the sign-in screens or given on the command line, made into the
// base address every request starts with: "https://host[:port][/path]" without a trailing slash.
// "host[:port]" alone means https, except on this computer (localhost, 127.x, ::1), where a
// server usually runs without TLS. None when it is no http(s) address of a host.
std::optional<QString> normaliseServerAddress(const QString& typed);

// Whether the address names this computer.
bool isLoopbackAddress(const QString& address);

// Plain http to another computer: passwords and tokens cross the network readable.
bool isUnencryptedAddress(const QString& address);

// The address as a file and key name (letters, digits, dots, hyphens and underscores), one of its
// own for every address.
QString serverTag(const QString& address);

}  // namespace orvane
