#pragma once

#include "event_loop.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace orvane::testing {

// The result of a coroutine started by a test, filled in when it finishes. Lets a test drive
// time (virtual clock) and I/O (event loop) between start and finish.
template <class T>
class Pending {
public:
  explicit Pending(QCoro::Task<T>&& task) : result_(std::make_shared<std::optional<T>>())
  {
    task.then([result = result_](T value) { result->emplace(std::move(value)); });
  }

  bool done() const { return result_->has_value(); }
  // Waits (bounded) for the loopback I/O the coroutine depends on.
  bool finish(int boundMs = 5000) { return runUntil([this] { return done(); }, boundMs); }
  const T& value() const { return **result_; }
  T take() { return std::move(**result_); }

private:
  std::shared_ptr<std::optional<T>> result_;
};

template <>
class Pending<void> {
public:
  explicit Pending(QCoro::Task<>&& task) : done_(std::make_shared<bool>(false))
  {
    task.then([done = done_] { *done = true; });
  }

  bool done() const { return *done_; }
  bool finish(int boundMs = 5000) { return runUntil([this] { return done(); }, boundMs); }
  void take() {}

private:
  std::shared_ptr<bool> done_;
};

template <class T>
Pending<T> start(QCoro::Task<T>&& task)
{
  return Pending<T>(std::move(task));
}

// Runs the coroutine to its end on the event loop (bounded) and returns its result.
template <class T>
T finished(QCoro::Task<T>&& task)
{
  Pending<T> pending(std::move(task));
  if (!pending.finish())
    throw std::runtime_error("the coroutine did not finish in time");
  return pending.take();
}

}  // namespace orvane::testing
