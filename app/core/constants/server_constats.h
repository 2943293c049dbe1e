#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The server's base address. A server chosen on this device (with --server, or on a sign-in
// screen) wins; else PRODUCTION_URL from the environment file, else the address fixed at build
// time. Read afresh each time it is asked.
class ServerConstats {
public:
  static std::optional<QString> _fromEnv();
  // What a fresh install talks to: the environment file's address or the build's.
  static QString defaultUrl();
  static QString productionUrl();
  // Talks to this normalised address from now on; none goes back to the default.
  static void useServer(std::optional<QString> address);
  // The address shown in failure messages.
  static QString serverUrl() { return productionUrl(); }
  // The base address immediately followed by path, with no separator handling.
  static QString absoluteUrl(const QString& path) { return productionUrl() + path; }
  // The server whose saved things keep the names earlier versions wrote (the default of the day
  // this version first ran, recorded on the device); none: the default.
  static void setHomeServer(std::optional<QString> address);
  // A name for what belongs to one server (a saved login, an account's history and downloads):
  // unchanged for the home server and marked with the server's address for any other, so one
  // server's token never reaches another, even when the default changes later.
  static QString scopedToServer(const QString& name);
};

}  // namespace orvane
