/*
 * A window controller that appends each call's name to calls in the order made, and keeps the
 * close-prevention and minimised flags that a test can read or preset.
 */
#pragma once

#include "core/platform/window_controller.h"

#include <QStringList>

namespace orvane::testing {

// Records the calls it gets, in order.
class FakeWindowController final : public WindowController {
public:
  QStringList calls;
  bool preventClose = false;
  bool minimised = false;

  QCoro::Task<> initialise() override { return record(QStringLiteral("initialise")); }
  QCoro::Task<> setPreventClose(bool prevent) override
  {
    preventClose = prevent;
    return record(QStringLiteral("setPreventClose"));
  }
  QCoro::Task<> show() override { return record(QStringLiteral("show")); }
  QCoro::Task<> restore() override
  {
    minimised = false;
    return record(QStringLiteral("restore"));
  }
  QCoro::Task<> focus() override { return record(QStringLiteral("focus")); }
  QCoro::Task<> minimise() override
  {
    minimised = true;
    return record(QStringLiteral("minimise"));
  }
  // Reads the flag that minimise sets and restore clears; a test may also set it directly.
  bool isMinimised() const override { return minimised; }
  QCoro::Task<> destroy() override { return record(QStringLiteral("destroy")); }

private:
  // QCoro tasks start at once, so the name is already in calls when the override returns, before
  // anyone awaits the task.
  QCoro::Task<> record(QString call)
  {
    calls << call;
    co_return;
  }
};

}  // namespace orvane::testing
