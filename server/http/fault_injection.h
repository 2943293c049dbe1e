#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <vector>

namespace orvane::server {

// Faults for reliability tests, per route: "[METHOD ]PATH_REGEX:delay=MS", ":drop" (close the
// connection without a reply) or ":status=CODE". Several effects may be joined with commas.
struct Fault {
  QByteArray method;  // empty: every method
  QRegularExpression path;
  int delayMs = 0;
  bool drop = false;
  std::optional<int> status;
};

class FaultInjection {
public:
  // Throws std::invalid_argument with the reason for a malformed rule.
  void addRule(const QString& rule);
  // Reads one rule per line; blank lines and lines starting with "#" are skipped.
  void addRulesFromFile(const QString& path);

  const Fault* match(const QByteArray& method, const QString& path) const;
  bool isEmpty() const { return faults_.empty(); }

private:
  std::vector<Fault> faults_;
};

}  // namespace orvane::server
