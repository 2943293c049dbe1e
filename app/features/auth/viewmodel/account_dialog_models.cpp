/*
 * Runs the account dialogs. Each submit first checks its fields, then hands one AccountActions
 * call to run. run sets busy, clears the last error, awaits the call, and then either shows the
 * returned message or emits finished(true). reset clears busy and the message; the change-password
 * dialog also clears its field errors.
 */
#include "account_dialog_models.h"

#include "account_actions.h"

#include "features/auth/utils/password_rules.h"

namespace orvane {

void AccountDialogModel::setBusy(bool busy)
{
  busy_ = busy;
  Q_EMIT busyChanged();
}

void AccountDialogModel::setError(const QString& error)
{
  error_ = error;
  Q_EMIT errorChanged();
}

void AccountDialogModel::reset()
{
  setBusy(false);
  setError({});
}

QCoro::Task<> AccountDialogModel::run(std::function<QCoro::Task<std::optional<QString>>()> action)
{
  // The dialog model may be destroyed while the action is awaited; when it is, nothing on it is
  // touched afterwards.
  QPointer<AccountDialogModel> self(this);
  setBusy(true);
  setError({});
  const std::optional<QString> failure = co_await action();
  if (!self)
    co_return;
  setBusy(false);
  if (failure)
    setError(*failure);
  else
    Q_EMIT finished(true);
}

void ChangePasswordDialogModel::submit(const QString& current, const QString& next, const QString& repeat)
{
  // A second submit while a request runs is ignored, so one double click cannot send two changes.
  if (busy())
    return;
  currentError_ = current.isEmpty() ? QStringLiteral("Current password is missing") : QString();
  // validate yields none for a good password, and value_or turns that into the empty text the view
  // reads as no error.
  newError_ = PasswordRules::validate(next).value_or(QString());
  repeatError_ = repeat == next ? QString() : QStringLiteral("The passwords differ");
  Q_EMIT fieldErrorsChanged();
  // All three fields are checked and published before stopping, so every problem shows at once.
  if (!currentError_.isEmpty() || !newError_.isEmpty() || !repeatError_.isEmpty())
    return;
  auto actions = cells().read(accountActionsProvider);
  // The lambda copies the actions pointer and both texts, because run awaits it after submit has
  // returned.
  run([actions, current, next] { return actions->changePassword(current, next); });
}

void ChangePasswordDialogModel::reset()
{
  AccountDialogModel::reset();
  currentError_.clear();
  newError_.clear();
  repeatError_.clear();
  Q_EMIT fieldErrorsChanged();
}

void DeleteAccountDialogModel::submit(const QString& password)
{
  if (busy())
    return;
  if (password.isEmpty()) {
    setError(QStringLiteral("Enter your password to confirm"));
    return;
  }
  auto actions = cells().read(accountActionsProvider);
  run([actions, password] { return actions->deleteAccount(password); });
}

}  // namespace orvane
