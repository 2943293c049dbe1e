/*
 * Keeps one token bucket per source address in a hash guarded by a mutex. take refills the bucket
 * for the time passed and spends one token or reports the wait. hasAttempt only reads, and sweeps
 * drop buckets that have refilled to full.
 */
#include "source_rate_limit.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace orvane::server {

namespace {

// Sources remembered before full buckets are swept out (at most once a second), and the most ever
// remembered: past it a new source is let through unrecorded rather than letting memory grow.
constexpr qsizetype sweepAbove = 10'000;
constexpr qsizetype rememberedAtMost = 100'000;
constexpr qint64 sweepInterval = 1000;

}  // namespace

SourceRateLimit::SourceRateLimit(Rate rate, std::function<qint64()> nowMilliseconds)
    : rate_(rate), now_(std::move(nowMilliseconds))
{
}

double SourceRateLimit::refilled(const Bucket& bucket, qint64 now) const
{
  const double perMillisecond = rate_.perMinute / 60'000.0;
  // With perMinute 10 a token takes 6000 ms, so after 3000 ms half a token is added, never past
  // burst.
  return std::min<double>(rate_.burst, bucket.tokens + static_cast<double>(now - bucket.updatedAt) * perMillisecond);
}

std::optional<int> SourceRateLimit::take(const QHostAddress& source)
{
  const qint64 now = now_();
  const QMutexLocker locked(&mutex_);
  auto found = buckets_.find(source);
  if (found == buckets_.end()) {
    if (buckets_.size() >= sweepAbove && now - sweptAt_ >= sweepInterval)
      forgetFullBuckets(now);
    if (buckets_.size() >= rememberedAtMost)
      return std::nullopt;
    found = buckets_.insert(source, Bucket{static_cast<double>(rate_.burst), now});
  }
  Bucket& bucket = *found;
  bucket.tokens = refilled(bucket, now);
  bucket.updatedAt = now;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return std::nullopt;
  }
  const double secondsPerToken = 60.0 / rate_.perMinute;
  // With 0.4 tokens and perMinute 10: (1 - 0.4) * 6 s = 3.6, rounded up to 4 seconds; never less
  // than 1.
  return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) * secondsPerToken)));
}

bool SourceRateLimit::hasAttempt(const QHostAddress& source)
{
  const qint64 now = now_();
  const QMutexLocker locked(&mutex_);
  const auto found = buckets_.constFind(source);
  // An unknown source counts as having a full bucket.
  return found == buckets_.cend() || refilled(*found, now) >= 1;
}

void SourceRateLimit::forgetFullBuckets(qint64 now)
{
  sweptAt_ = now;
  // A full bucket is the same as a new one, so forgetting it changes no later answer.
  buckets_.removeIf([&](const auto& entry) { return refilled(entry.value(), now) >= rate_.burst; });
}

}  // namespace orvane::server
