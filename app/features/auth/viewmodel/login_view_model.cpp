/*
 * Handles the login screen. signIn checks the server address and the fields, then starts an
 * attempt on the shared AuthViewModel. When that attempt answers with a second-step token, the
 * screen switches to code entry, and verify sends the code with that token. forgotPassword
 * confirms the server before switching to it and opening the reset screen with the typed email.
 */
#include "login_view_model.h"

#include "auth_view_model.h"

#include "features/auth/repositories/auth_remote_repository.h"

#include "core/constants/server_constats.h"
#include "core/router/app_router_provider.h"
#include "core/widgets/field_validation.h"

namespace orvane {

void LoginViewModel::setErrors(QString email, QString password, QString code)
{
  emailError_ = std::move(email);
  passwordError_ = std::move(password);
  codeError_ = std::move(code);
  Q_EMIT errorsChanged();
}

void LoginViewModel::signIn(const QString& server, const QString& email, const QString& password)
{
  // Checked together with the fields; an unusable address gives none, and sign-in then stops after
  // the field errors have been shown.
  const auto address = checkServer(server);
  const auto emailProblem = fieldError(QStringLiteral("Email"), email);
  const auto passwordProblem = fieldError(QStringLiteral("Password"), password);
  // The code error is cleared too, so nothing left from an earlier second step stays visible.
  setErrors(emailProblem.value_or(QString()), passwordProblem.value_or(QString()), {});
  if (emailProblem || passwordProblem) {
    Q_EMIT snackbar(QStringLiteral("Missing fields!"));
    return;
  }
  if (address)
    signInAsync(*address, email, password);
}

QCoro::Task<> LoginViewModel::signInAsync(QString server, QString email, QString password)
{
  QPointer<LoginViewModel> self(this);
  auto attempt = cells().readHolder(authViewModelProvider);
  // Failure and success reach the view through the attempt's own state; only a returned
  // second-step token matters here.
  const std::optional<QString> mfaToken = co_await attempt->loginUser(server, email, password);
  if (!self || !mfaToken)
    co_return;
  mfaToken_ = mfaToken;
  Q_EMIT secondStepChanged();
}

void LoginViewModel::verify(const QString& code)
{
  const auto problem = fieldError(QStringLiteral("Code"), code);
  setErrors({}, {}, problem.value_or(QString()));
  // Without a pending token from signIn there is nothing to verify, even when the code is well
  // formed.
  if (problem || !mfaToken_)
    return;
  // Not awaited: the outcome arrives through authViewModelProvider's state.
  cells().readHolder(authViewModelProvider)->verifySecondStep(code, *mfaToken_);
}

void LoginViewModel::useDifferentAccount()
{
  // Dropping the token returns the view to the first step; clearSecrets lets the view empty its
  // secret fields.
  mfaToken_.reset();
  setErrors({}, {}, {});
  Q_EMIT clearSecrets();
  Q_EMIT secondStepChanged();
}

void LoginViewModel::forgotPassword(const QString& server, const QString& email)
{
  if (const auto address = checkServer(server))
    forgotPasswordAsync(*address, email.trimmed());
}

QCoro::Task<> LoginViewModel::forgotPasswordAsync(QString server, QString email)
{
  QPointer<LoginViewModel> self(this);
  auto remote = cells().read(authRemoteRepositoryProvider);
  auto checking = remote->checkServer(server);
  const Outcome<void> checked = co_await std::move(checking);
  if (!self)
    co_return;
  if (const auto failure = checked.failure()) {
    Q_EMIT snackbar(failure->message);
    co_return;
  }
  // The server is switched only after it answered the check, as sign-in does, so the reset screen
  // talks to a confirmed server.
  ServerConstats::useServer(server);
  cells().read(appRouterProvider)->push(QStringLiteral("/forgot-password"), email);
}

}  // namespace orvane
