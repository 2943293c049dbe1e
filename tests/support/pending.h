#pragma once

#include "event_loop.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace orvane::testing {

// The result of a coroutine started by a test, filled in when it finishes: its value, or the
// exception it ended with, which value() and take() throw again as it was. Lets a test drive time
// (virtual clock) and I/O (event loop) between start and finish.
template <class T>
class Pending {
public:
  explicit Pending(QCoro::Task<T>&& task) : outcome_(std::make_shared<Outcome>())
  {
    task.then([outcome = outcome_](T value) { outcome->value.emplace(std::move(value)); },
              [outcome = outcome_](const std::exception&) { outcome->error = std::current_exception(); });
  }

  bool done() const { return outcome_->value.has_value() || outcome_->error; }
  // Waits (bounded) for the loopback I/O the coroutine depends on.
  bool finish(int boundMs = loopbackWaitMs) { return runUntil([this] { return done(); }, boundMs); }
  const T& value() const
  {
    rethrow();
    return *outcome_->value;
  }
  T take()
  {
    rethrow();
    return std::move(*outcome_->value);
  }

private:
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
  };
  void rethrow() const
  {
    if (outcome_->error)
      std::rethrow_exception(outcome_->error);
  }
  std::shared_ptr<Outcome> outcome_;
};

template <>
class Pending<void> {
public:
  explicit Pending(QCoro::Task<>&& task) : outcome_(std::make_shared<Outcome>())
  {
    task.then([outcome = outcome_] { outcome->done = true; },
              [outcome = outcome_](const std::exception&) { outcome->error = std::current_exception(); });
  }

  bool done() const { return outcome_->done || outcome_->error; }
  bool finish(int boundMs = loopbackWaitMs) { return runUntil([this] { return done(); }, boundMs); }
  void take()
  {
    if (outcome_->error)
      std::rethrow_exception(outcome_->error);
  }

private:
  struct Outcome {
    bool done = false;
    std::exception_ptr error;
  };
  std::shared_ptr<Outcome> outcome_;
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

// Whether a call that gives an Outcome succeeded, for tables of calls with different values.
template <class Outcome>
QCoro::Task<bool> succeeded(QCoro::Task<Outcome> task)
{
  const auto outcome = co_await std::move(task);
  co_return outcome.isSuccess();
}

}  // namespace orvane::testing
