#pragma once

#include <QHash>
#include <QHostAddress>
#include <QMutex>

#include <functional>
#include <optional>

namespace orvane::server {

// Attempts per source as a token bucket: `burst` at once, then `perMinute` refilled steadily. Safe
// to use from the handlers' threads. Memory stays bounded: once it holds many sources, those whose
// buckets are full again are forgotten (a full bucket is what a new source gets anyway).
class SourceRateLimit {
public:
  struct Rate {
    int perMinute = 10;
    int burst = 20;
  };

  SourceRateLimit(Rate rate, std::function<qint64()> nowMilliseconds);

  // Takes one attempt of the source: none when it may go on, else the seconds until it may.
  std::optional<int> take(const QHostAddress& source);
  // Whether the source has an attempt left, without taking it.
  bool hasAttempt(const QHostAddress& source);

private:
  struct Bucket {
    double tokens = 0;
    qint64 updatedAt = 0;
  };
  double refilled(const Bucket& bucket, qint64 now) const;
  void forgetFullBuckets(qint64 now);

  Rate rate_;
  std::function<qint64()> now_;
  QMutex mutex_;
  QHash<QHostAddress, Bucket> buckets_;
  qint64 sweptAt_ = 0;
};

}  // namespace orvane::server
