/*
 * Counts guesses per name and scope in a hash under a digest key, while byAge_ lists the keys from
 * least to most recently counted. Each Count holds its iterator into that list, so count moves a
 * key to the back in constant time and removal erases it from both. Every public method takes the
 * mutex; dropOne runs only under it.
 */
#include "unknown_name_guesses.h"

#include "security/crypto.h"

#include <algorithm>

namespace orvane::server {

QString UnknownNameGuesses::keyOf(const QString& name, const QString& scope)
{
  // The newline keeps scope and name apart, so "a"+"bc" and "ab"+"c" give different keys unless a
  // scope itself holds a newline.
  return crypto::digest(scope + u'\n' + name);
}

void UnknownNameGuesses::dropOne(qint64 now)
{
  // Scans from the oldest for a count whose lock has ended; only when every count is locked does
  // the oldest go anyway.
  auto oldest = std::find_if(byAge_.begin(), byAge_.end(),
                             [&](const QString& key) { return counts_.constFind(key)->lockedUntil <= now; });
  if (oldest == byAge_.end())
    oldest = byAge_.begin();
  counts_.remove(*oldest);
  byAge_.erase(oldest);
}

int UnknownNameGuesses::count(const QString& name, const QString& scope, qint64 now, qint64 windowSeconds)
{
  const QString key = keyOf(name, scope);
  const QMutexLocker locker(&mutex_);
  auto found = counts_.find(key);
  if (found == counts_.end()) {
    if (counts_.size() >= capacity_)
      dropOne(now);
    // A new count starts with windowStart now, so the test below adds to it and the first guess
    // returns 1.
    found = counts_.insert(key, Count{0, now, 0, byAge_.insert(byAge_.end(), key)});
  } else {
    // splice moves the key to the back without invalidating the iterator stored in its Count.
    byAge_.splice(byAge_.end(), byAge_, found->age);
  }
  // With a window of 900 begun at 1000, a guess at 1899 adds to the count while one at 1900
  // restarts it at 1.
  if (found->windowStart > now - windowSeconds) {
    ++found->failures;
  } else {
    found->failures = 1;
    found->windowStart = now;
  }
  return found->failures;
}

bool UnknownNameGuesses::locked(const QString& name, const QString& scope, qint64 now) const
{
  const QMutexLocker locker(&mutex_);
  const auto found = counts_.constFind(keyOf(name, scope));
  return found != counts_.cend() && found->lockedUntil > now;
}

void UnknownNameGuesses::lock(const QString& name, const QString& scope, qint64 now, qint64 seconds)
{
  const QMutexLocker locker(&mutex_);
  const auto found = counts_.find(keyOf(name, scope));
  // A name never counted is not locked.
  if (found == counts_.end())
    return;
  found->lockedUntil = now + seconds;
  // Restarting the count means guesses after the lock ends begin again from zero.
  found->failures = 0;
  found->windowStart = now;
}

void UnknownNameGuesses::purgeExpired(qint64 now, qint64 longestWindow)
{
  const QMutexLocker locker(&mutex_);
  for (auto key = byAge_.begin(); key != byAge_.end();) {
    const Count& count = *counts_.constFind(*key);
    // Kept while still locked or while its window could still be open under the longest rule.
    if (count.lockedUntil < now && count.windowStart < now - longestWindow) {
      counts_.remove(*key);
      key = byAge_.erase(key);
    } else {
      ++key;
    }
  }
}

}  // namespace orvane::server
