#include "event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace orvane::testing {

bool runUntil(const std::function<bool()>& condition, int boundMs)
{
  QElapsedTimer elapsed;
  elapsed.start();
  // The loop sleeps until an event comes (the tick wakes it to look at the condition again: other
  // threads change state without posting), then takes the burst of work that follows from it
  // before looking. Spinning instead would take a core from the very threads the wait is for.
  QTimer tick;
  tick.start(5);
  while (!condition()) {
    if (elapsed.elapsed() > boundMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void flushEvents()
{
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
}

}  // namespace orvane::testing
