/*
 * Awaits a playback task started from a screen and turns any std::exception it throws into a
 * diagnostic log line. While the screen still exists, the same message is also shown as a
 * snackbar.
 */
#include "play_and_say.h"

#include "core/utils/diagnostics.h"
#include "core/view/view_model.h"

#include <QPointer>

#include <exception>

namespace orvane {

QCoro::Task<> playAndSay(ViewModel& screen, QCoro::Task<> playing)
{
  // The screen may close during the await. The guard is checked before it is used.
  QPointer<ViewModel> shown(&screen);
  QString failure;
  try {
    co_await playing;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // A task that finished without an exception ends here silently.
  if (failure.isEmpty())
    co_return;
  logDiagnostic(QStringLiteral("Playback error: "), failure);
  if (shown)
    Q_EMIT shown->snackbar(QStringLiteral("Could not play this song: ") + failure);
}

}  // namespace orvane
