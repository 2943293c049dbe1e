#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <list>

namespace orvane::server {

// Wrong guesses at names no account has, counted like an account's (per scope, in a window, with
// a lock) but in memory, as there is no account row to count them in. Holds at most so many
// counts, each under a digest of its name and scope whatever their length: past that, the one
// counted longest ago is dropped, so a flood of made-up names costs a bounded amount of memory. A
// count whose lock still runs is dropped only when nothing else is left: a lock that vanished
// early would tell a made-up name from an account's. Safe to use from several threads.
class UnknownNameGuesses {
public:
  explicit UnknownNameGuesses(qsizetype capacity) : capacity_(capacity) {}

  // Counts one guess, in a new window once the last has passed; returns the count.
  int count(const QString& name, const QString& scope, qint64 now, qint64 windowSeconds);
  bool locked(const QString& name, const QString& scope, qint64 now) const;
  // Locks the count from now on and starts it anew.
  void lock(const QString& name, const QString& scope, qint64 now, qint64 seconds);
  // Forgets counts whose window and lock have both passed.
  void purgeExpired(qint64 now, qint64 longestWindow);

private:
  struct Count {
    int failures = 0;
    qint64 windowStart = 0;
    qint64 lockedUntil = 0;
    std::list<QString>::iterator age;
  };
  static QString keyOf(const QString& name, const QString& scope);
  // Makes room for one more count.
  void dropOne(qint64 now);

  const qsizetype capacity_;
  mutable QMutex mutex_;
  QHash<QString, Count> counts_;
  // Keys, the one counted longest ago first.
  std::list<QString> byAge_;
};

}  // namespace orvane::server
