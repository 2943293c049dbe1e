#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace orvane::testing {

// Runs the event loop until condition holds or the bound passes; for waits on real loopback I/O,
// never for time that the code under test measures (that runs on the virtual clock).
inline bool runUntil(const std::function<bool()>& condition, int boundMs = 5000)
{
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.elapsed() > boundMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Lets queued work (such as deferred disposal) run.
inline void flushEvents()
{
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
}

}  // namespace orvane::testing
