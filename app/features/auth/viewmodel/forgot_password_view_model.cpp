/*
 * Drives the two-step password reset. sendCode and resetPassword validate their fields, publish
 * the errors, and only then start their request through whileBusy, which toggles busy and shows
 * any failure in the snackbar. A sent code moves to the code step; a successful reset returns to
 * the login route. alreadyHaveCode and sendNewCode switch the step without any request.
 */
#include "forgot_password_view_model.h"

#include "account_actions.h"

#include "core/router/app_router_provider.h"
#include "core/widgets/field_validation.h"
#include "features/auth/utils/password_rules.h"

namespace orvane {

QString ForgotPasswordViewModel::explanation() const
{
  return codeStep_ ? QStringLiteral("Enter the code we emailed you and choose a new password. The code works for 15 minutes.")
                   : QStringLiteral("Enter your email and we will send you a code.");
}

QString ForgotPasswordViewModel::initialEmail(const QVariant& extra)
{
  // Any extra that is not a string, including none, gives an empty email field.
  return extra.typeId() == QMetaType::QString ? extra.toString() : QString();
}

void ForgotPasswordViewModel::setBusy(bool busy)
{
  busy_ = busy;
  Q_EMIT busyChanged();
}

void ForgotPasswordViewModel::setCodeStep(bool codeStep)
{
  codeStep_ = codeStep;
  Q_EMIT stepChanged();
}

void ForgotPasswordViewModel::sendCode(const QString& email)
{
  // fieldError's none becomes the empty text the view reads as no error.
  emailError_ = fieldError(QStringLiteral("Email"), email).value_or(QString());
  Q_EMIT errorsChanged();
  if (emailError_.isEmpty())
    sendCodeAsync(email);
}

QCoro::Task<bool> ForgotPasswordViewModel::whileBusy(std::function<QCoro::Task<std::optional<QString>>()> action)
{
  // The screen may close during the request; then nothing on it is touched and false is returned,
  // so callers stop as well.
  QPointer<ForgotPasswordViewModel> self(this);
  setBusy(true);
  const std::optional<QString> failure = co_await action();
  if (!self)
    co_return false;
  setBusy(false);
  if (failure)
    Q_EMIT snackbar(*failure);
  co_return !failure;
}

QCoro::Task<> ForgotPasswordViewModel::sendCodeAsync(QString email)
{
  auto actions = cells().read(accountActionsProvider);
  // Copies of the pointer and email are captured, because the call runs after sendCode has
  // returned.
  std::function<QCoro::Task<std::optional<QString>>()> send = [actions, email] { return actions->forgotPassword(email); };
  const bool sent = co_await whileBusy(std::move(send));
  if (!sent)
    co_return;
  setCodeStep(true);
  // The message is the same whether or not the email has an account.
  Q_EMIT snackbar(QStringLiteral("If that email has an account, a code was sent."));
}

void ForgotPasswordViewModel::alreadyHaveCode(const QString& email)
{
  // An email made only of whitespace counts as missing, since the code step needs an email to send
  // along with the code.
  if (email.trimmed().isEmpty())
    Q_EMIT snackbar(QStringLiteral("Enter your email first."));
  else
    setCodeStep(true);
}

void ForgotPasswordViewModel::resetPassword(const QString& email, const QString& code, const QString& newPassword)
{
  emailError_ = fieldError(QStringLiteral("Email"), email).value_or(QString());
  codeError_ = fieldError(QStringLiteral("Code"), code).value_or(QString());
  // The new password also passes PasswordRules, so this form keeps the same limits as the other
  // password forms.
  newPasswordError_ = fieldError(QStringLiteral("New password"), newPassword, &PasswordRules::validate).value_or(QString());
  Q_EMIT errorsChanged();
  if (emailError_.isEmpty() && codeError_.isEmpty() && newPasswordError_.isEmpty())
    resetAsync(email, code, newPassword);
}

QCoro::Task<> ForgotPasswordViewModel::resetAsync(QString email, QString code, QString newPassword)
{
  auto actions = cells().read(accountActionsProvider);
  std::function<QCoro::Task<std::optional<QString>>()> reset = [actions, email, code, newPassword] {
    // AccountActions takes the code first, unlike this method's email-first order.
    return actions->resetPassword(code, email, newPassword);
  };
  const bool changed = co_await whileBusy(std::move(reset));
  if (!changed)
    co_return;
  Q_EMIT snackbar(QStringLiteral("Password changed. Sign in with the new one."));
  // Reached only after success and while the screen still exists, because whileBusy returned true.
  cells().read(appRouterProvider)->go(QStringLiteral("/login"));
}

// Back to the email step, where sendCode asks for a fresh code.
void ForgotPasswordViewModel::sendNewCode() { setCodeStep(false); }

}  // namespace orvane
