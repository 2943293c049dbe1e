#include "auth_view_model.h"

#include "current_user_notifier.h"

#include "features/auth/repositories/auth_local_repository.h"
#include "features/auth/repositories/auth_remote_repository.h"

#include "core/constants/server_constats.h"

namespace orvane {

namespace {

using AttemptState = state::Loadable<UserModel>;

}  // namespace

std::optional<state::Loadable<UserModel>> AuthViewModel::build()
{
  remote_ = ref().watch(authRemoteRepositoryProvider);
  session_ = ref().watch(authLocalRepositoryProvider);
  return std::nullopt;
}

void AuthViewModel::setLoading() { setState(AttemptState::loading()); }

void AuthViewModel::setError(const QString& message)
{
  setState(AttemptState::error(message, QStringLiteral("authViewModelProvider")));
}

QCoro::Task<bool> AuthViewModel::_useServer(QString server)
{
  // Checked before it is used: an address that is no Orvane server gets nothing more, not even
  // a reset code's email from the next screen.
  auto probing = remote_->checkServer(server);
  const Outcome<void> checked = co_await std::move(probing);
  if (const auto failure = checked.failure()) {
    setError(failure->message);
    co_return false;
  }
  ServerConstats::useServer(server);
  co_return true;
}

QCoro::Task<std::optional<QString>> AuthViewModel::loginUser(QString server, QString email, QString password)
{
  auto alive = keepAlive();
  setLoading();
  auto choosing = _useServer(server);
  if (!co_await std::move(choosing))
    co_return std::nullopt;
  const Outcome<UserModel> outcome = co_await remote_->login(email, password);
  if (const auto failure = outcome.failure()) {
    if (failure->isMfaRequired()) {
      setState(std::nullopt);
      co_return failure->mfaToken;
    }
    setError(failure->message);
    co_return std::nullopt;
  }
  _loginSuccess(outcome.value());
  co_return std::nullopt;
}

QCoro::Task<> AuthViewModel::verifySecondStep(QString code, QString mfaToken)
{
  auto alive = keepAlive();
  setLoading();
  const Outcome<UserModel> outcome = co_await remote_->loginSecondStep(code, mfaToken);
  if (const auto failure = outcome.failure())
    setError(failure->message);
  else
    _loginSuccess(outcome.value());
}

QCoro::Task<> AuthViewModel::signUpUser(QString server, QString email, QString name, QString password)
{
  auto alive = keepAlive();
  setLoading();
  auto choosing = _useServer(server);
  if (!co_await std::move(choosing))
    co_return;
  const Outcome<UserModel> outcome = co_await remote_->signUp(name, email, password);
  if (const auto failure = outcome.failure()) {
    setError(failure->message);
    co_return;
  }
  // A second step asked for here is not pursued: the state returns to idle, signed out.
  co_await loginUser(server, email, password);
}

void AuthViewModel::_loginSuccess(const UserModel& user)
{
  // A sign-in screen that went away meanwhile took this attempt with it: a holder that is no
  // longer mounted changes no other cell.
  if (!mounted())
    return;
  session_->setToken(user.token);
  ref().readHolder(currentUserProvider)->setUser(user);
  setState(AttemptState::data(user));
}

}  // namespace orvane
