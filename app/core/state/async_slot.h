#pragma once

#include "container.h"
#include "state_slot.h"

#include "core/time/clock.h"

#include <QString>

#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <functional>

namespace orvane::state {

// How failing asynchronous builds are retried.
namespace retry {
inline constexpr int maxRetries = 10;
inline constexpr Milliseconds firstDelay{200};
inline constexpr Milliseconds maxDelay{6400};

// The wait before retry n, n counted from 0.
inline Milliseconds delayBefore(int retry)
{
  return std::min<Milliseconds>(firstDelay * (1LL << std::min(retry, 16)), maxDelay);
}

// Programming faults and failures passed on from another cell are not retried.
bool isRetryable(const std::exception_ptr& failure);
QString messageOf(const std::exception_ptr& failure);
}  // namespace retry

// Resumes the awaiting coroutine on the next turn of the event loop.
struct NextTurn {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const { QTimer::singleShot(0, [handle] { handle.resume(); }); }
  void await_resume() const noexcept {}
};

// The shared part of future cells and async holder cells: loading, data or error from a
// coroutine, and the retry of failed builds.
template <class T>
class AsyncSlot : public StateSlot<Loadable<T>> {
public:
  using StateSlot<Loadable<T>>::StateSlot;

protected:
  // Reports loading (offering the previous value or error) and runs the build coroutine.
  void startLoading(const std::function<QCoro::Task<T>()>& start)
  {
    if (!retrying_)
      retries_ = 0;
    const auto& current = this->current();
    this->replaceState(current ? current->asReloading() : Loadable<T>::loading());
    auto self = std::static_pointer_cast<AsyncSlot>(this->shared_from_this());
    starting_ = true;
    run(self, this->generation(), start);
    starting_ = false;
  }

private:
  // Like any asynchronous result, one that is ready at once arrives on the next turn of the event
  // loop, so a build always reports loading first.
  static QCoro::Task<> run(std::weak_ptr<AsyncSlot> weakSelf, std::shared_ptr<Generation> generation,
                           std::function<QCoro::Task<T>()> start)
  {
    std::optional<T> value;
    std::exception_ptr failure;
    try {
      value.emplace(co_await start());
    } catch (...) {
      failure = std::current_exception();
    }
    if (auto self = weakSelf.lock(); self && self->starting_)
      co_await NextTurn{};
    auto self = weakSelf.lock();
    if (!self || !generation->mounted)
      co_return;
    if (failure) {
      self->failed(failure);
      co_return;
    }
    self->retries_ = 0;
    self->replaceState(Loadable<T>::data(std::move(*value)));
  }

  void failed(const std::exception_ptr& failure)
  {
    CellError error{retry::messageOf(failure), this->name()};
    if (!retry::isRetryable(failure) || retries_ >= retry::maxRetries) {
      this->replaceState(Loadable<T>::error(error.message, error.trace));
      return;
    }
    this->replaceState(this->current()->asRetrying(error));
    std::weak_ptr<AsyncSlot> weakSelf = std::static_pointer_cast<AsyncSlot>(this->shared_from_this());
    std::shared_ptr<TimerHandle> timer =
        this->container().clock().startTimer(retry::delayBefore(retries_), [weakSelf] {
          if (auto self = weakSelf.lock()) {
            ++self->retries_;
            self->retrying_ = true;
            self->rebuild();
            self->retrying_ = false;
          }
        });
    // A rebuild or disposal before the retry cancels it.
    this->generation()->disposeCallbacks.push_back([timer] {});
  }

  int retries_ = 0;
  bool retrying_ = false;
  bool starting_ = false;
};

}  // namespace orvane::state
