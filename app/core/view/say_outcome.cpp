/*
 * Awaits the action and then emits at most one snackbar: the failure's message after
 * failurePrefix, or else the success text when it is not empty.
 */
#include "say_outcome.h"

#include "view_model.h"

#include <QPointer>

namespace orvane {

QCoro::Task<> sayOutcome(ViewModel& screen, QCoro::Task<std::optional<QString>> action, QString success, QString failurePrefix)
{
  QPointer<ViewModel> shown(&screen);
  const std::optional<QString> failure = co_await std::move(action);
  // The view-model may be destroyed during the wait, so it is checked before anything is emitted.
  if (!shown)
    co_return;
  if (failure)
    Q_EMIT shown->snackbar(failurePrefix + *failure);
  else if (!success.isEmpty())
    Q_EMIT shown->snackbar(success);
}

}  // namespace orvane
