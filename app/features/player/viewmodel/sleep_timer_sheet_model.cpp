/*
 * Presents the sleep timer holder to its sheet. Both properties are read fresh from the holder's
 * state on each query, and every state change emits timerChanged. The three actions forward to the
 * holder, which keeps the after-song and timed settings from holding at once.
 */
#include "sleep_timer_sheet_model.h"

#include "sleep_timer.h"

#include "core/utils/formatting.h"

namespace orvane {

void SleepTimerSheetModel::onAttached()
{
  cells().watch(sleepTimerProvider, [this] { Q_EMIT timerChanged(); });
}

bool SleepTimerSheetModel::isOn() { return cells().read(sleepTimerProvider).isOn(); }

QString SleepTimerSheetModel::statusText()
{
  const SleepTimerState timer = cells().read(sleepTimerProvider);
  // The holder never sets both settings, so this order only picks which text wins.
  if (timer.afterSong)
    return QStringLiteral("Pauses when this song ends");
  if (timer.endsAt)
    return QStringLiteral("Pauses at ") + formatClock(*timer.endsAt);
  return {};
}

void SleepTimerSheetModel::start(int minutes)
{
  // QML passes whole minutes; 30 makes a timer that ends 30 minutes after the clock's now.
  cells().readHolder(sleepTimerProvider)->start(std::chrono::minutes(minutes));
}

void SleepTimerSheetModel::startAfterSong() { cells().readHolder(sleepTimerProvider)->startAfterSong(); }

void SleepTimerSheetModel::turnOff() { cells().readHolder(sleepTimerProvider)->cancel(); }

}  // namespace orvane
