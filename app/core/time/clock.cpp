#include "clock.h"

#include <QTimer>

namespace orvane {

namespace {

class QtTimerHandle final : public TimerHandle {
public:
  QtTimerHandle(Milliseconds delay, std::function<void()> callback) : timer_(new QTimer)
  {
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, timer_, std::move(callback));
    timer_->start(delay);
  }

  // The handle is often dropped from inside its own callback (a resumed coroutine finishing), so
  // the timer object goes once its signal has returned.
  ~QtTimerHandle() override
  {
    timer_->stop();
    timer_->deleteLater();
  }

private:
  QTimer* timer_;
};

}  // namespace

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

std::unique_ptr<TimerHandle> SystemClock::startTimer(Milliseconds delay, std::function<void()> callback)
{
  return std::make_unique<QtTimerHandle>(delay, std::move(callback));
}

}  // namespace orvane
