#pragma once

#include "core/time/clock.h"

#include <memory>
#include <vector>

namespace orvane::testing {

// Time that moves only when a test says so. Timers fire in order of their due time, each with
// now() set to that time.
class VirtualClock final : public Clock {
public:
  QDateTime now() const override;
  std::unique_ptr<TimerHandle> startTimer(Milliseconds delay, std::function<void()> callback) override;

  // Moves time forward, firing every timer that falls due on the way (and the Qt events those
  // timers post).
  void advance(Milliseconds duration);
  Milliseconds elapsed() const { return elapsed_; }
  // Remaining delays of the pending timers, soonest first.
  std::vector<Milliseconds> pendingDelays() const;

private:
  struct Entry {
    Milliseconds due;
    std::function<void()> callback;
    bool cancelled = false;
  };

  QDateTime start_ = QDateTime::fromMSecsSinceEpoch(1'780'000'000'000LL);
  Milliseconds elapsed_{0};
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace orvane::testing
