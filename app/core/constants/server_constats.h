#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The server's base address: PRODUCTION_URL from the environment file, else the address fixed at
// build time. Read afresh each time it is asked.
class ServerConstats {
public:
  static std::optional<QString> _fromEnv();
  static QString productionUrl();
  // The address shown in failure messages.
  static QString serverUrl() { return productionUrl(); }
  // The base address immediately followed by path, with no separator handling.
  static QString absoluteUrl(const QString& path) { return productionUrl() + path; }
};

}  // namespace orvane
