#pragma once

#include <functional>

namespace orvane::testing {

// Generous, because a passing wait ends as soon as its condition holds; only a failure waits it
// out, and a loaded machine running suites side by side must not turn slowness into a failure.
constexpr int loopbackWaitMs = 20000;

// Runs the event loop until condition holds or the bound passes; for waits on real loopback I/O,
// never for time that the code under test measures (that runs on the virtual clock).
bool runUntil(const std::function<bool()>& condition, int boundMs = loopbackWaitMs);

// Lets queued work (such as deferred disposal) run.
void flushEvents();

}  // namespace orvane::testing
