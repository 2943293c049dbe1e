/*
 * Checks the whole sign-up form in one pass and publishes every field's error. Only a form with no
 * problems and a valid server address goes to the shared auth holder, which runs the sign-up.
 */
#include "signup_view_model.h"

#include "auth_view_model.h"

#include "core/widgets/field_validation.h"
#include "features/auth/utils/password_rules.h"

namespace orvane {

void SignupViewModel::signUp(const QString& server, const QString& name, const QString& email, const QString& password)
{
  const auto address = checkServer(server);
  const auto nameProblem = fieldError(QStringLiteral("Name"), name);
  const auto emailProblem = fieldError(QStringLiteral("Email"), email);
  const auto passwordProblem = fieldError(QStringLiteral("Password"), password, &PasswordRules::validate);
  nameError_ = nameProblem.value_or(QString());
  emailError_ = emailProblem.value_or(QString());
  passwordError_ = passwordProblem.value_or(QString());
  Q_EMIT errorsChanged();
  // Every field is checked and its error published before this return, so all problems show at
  // once rather than one per press.
  if (nameProblem || emailProblem || passwordProblem || !address)
    return;
  cells().readHolder(authViewModelProvider)->signUpUser(*address, email, name, password);
}

}  // namespace orvane
