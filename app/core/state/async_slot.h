#pragma once

#include "container.h"
#include "state_slot.h"

#include "core/time/clock.h"

#include <QString>

#include <algorithm>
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
    try {
      run(self, this->generation(), start());
    } catch (...) {
      failed(std::current_exception());
    }
  }

private:
  static QCoro::Task<> run(std::weak_ptr<AsyncSlot> weakSelf, std::shared_ptr<Generation> generation,
                           QCoro::Task<T> build)
  {
    std::exception_ptr failure;
    try {
      T value = co_await std::move(build);
      if (auto self = weakSelf.lock(); self && generation->mounted) {
        self->retries_ = 0;
        self->replaceState(Loadable<T>::data(std::move(value)));
      }
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
    if (auto self = weakSelf.lock(); self && generation->mounted)
      self->failed(failure);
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
};

}  // namespace orvane::state
