#pragma once

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace orvane {

using Milliseconds = std::chrono::milliseconds;

// A pending one-shot timer; destroying the handle cancels it.
class TimerHandle {
public:
  virtual ~TimerHandle() = default;
};

// The one source of time for application code, so that every fixed duration runs in virtual
// time under test.
class Clock {
public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  [[nodiscard]] virtual std::unique_ptr<TimerHandle> startTimer(Milliseconds delay,
                                                                std::function<void()> callback) = 0;

  // Resumes the awaiting coroutine after delay.
  auto sleep(Milliseconds delay)
  {
    struct Awaiter {
      Clock& clock;
      Milliseconds delay;
      std::unique_ptr<TimerHandle> timer;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<> handle)
      {
        timer = clock.startTimer(delay, [handle] { handle.resume(); });
      }
      void await_resume() const noexcept {}
    };
    return Awaiter{*this, delay, nullptr};
  }
};

// Wall-clock time and Qt timers on the UI thread's event loop.
class SystemClock final : public Clock {
public:
  QDateTime now() const override;
  std::unique_ptr<TimerHandle> startTimer(Milliseconds delay, std::function<void()> callback) override;
};

}  // namespace orvane
