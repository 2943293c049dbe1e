/*
 * Holds who is signed in. build checks the saved token with the server: a confirmed user replaces
 * the cached copy, a refusal removes the token, and any other failure falls back to the cached
 * copy. setUser records a new sign-in. sessionEnded removes a session only while its token still
 * matches. logout clears the local session before telling the server.
 */
#include "current_user_notifier.h"

#include "features/auth/repositories/auth_local_repository.h"
#include "features/auth/repositories/auth_remote_repository.h"

#include "core/utils/diagnostics.h"

namespace orvane {

namespace {

using UserState = state::Loadable<std::optional<UserModel>>;

// The cached copy is a convenience; failing to write it never undoes a sign-in.
void saveCachedUser(AuthLocalRepository& session, const UserModel& user)
{
  try {
    session.saveUser(user);
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not save the login: "), QString::fromUtf8(error.what()));
  }
}

}  // namespace

QCoro::Task<std::optional<UserModel>> CurrentUserNotifier::build()
{
  auto alive = keepAlive();
  auto session = ref().read(authLocalRepositoryProvider);
  const auto token = session->token();
  // Without a saved token the user is signed out without asking the server.
  if (!token)
    co_return std::nullopt;

  auto remote = ref().read(authRemoteRepositoryProvider);
  const Outcome<UserModel> confirmed = co_await remote->getCurrentUserData(*token);
  if (confirmed.isSuccess()) {
    saveCachedUser(*session, confirmed.value());
    co_return confirmed.value();
  }
  // Only a refusal of the token signs out; the token is removed before build returns none.
  if (confirmed.failure()->unauthorized) {
    co_await session->removeToken();
    co_return std::nullopt;
  }
  // Offline or a server fault: run signed in with the last confirmed copy; the saved token stays.
  co_return session->getCachedUser();
}

std::optional<UserModel> CurrentUserNotifier::user() const
{
  const auto current = state();
  // None while loading or failed, and also when the loaded data holds no user.
  return current.hasData() && current.value() ? *current.value() : std::nullopt;
}

void CurrentUserNotifier::setUser(const UserModel& user)
{
  // The cache write logs its own failures, so the state changes even when saving fails.
  saveCachedUser(*ref().read(authLocalRepositoryProvider), user);
  setState(UserState::data(user));
}

QCoro::Task<> CurrentUserNotifier::sessionEnded(QString token)
{
  auto alive = keepAlive();
  auto session = ref().read(authLocalRepositoryProvider);
  // A different saved token means someone signed in since; for example, a refusal that arrives
  // late for an old token leaves the new session alone.
  if (!user() || session->token() != token)
    co_return;
  co_await session->removeToken();
  setState(UserState::data(std::nullopt));
}

QCoro::Task<> CurrentUserNotifier::logout()
{
  auto alive = keepAlive();
  auto session = ref().read(authLocalRepositoryProvider);
  const auto token = session->token();
  // The local session ends first, so signing out never waits on the network; the server is told
  // afterwards and its answer is not awaited.
  co_await session->removeToken();
  setState(UserState::data(std::nullopt));
  if (token)
    ref().read(authRemoteRepositoryProvider)->logout(*token);
}

}  // namespace orvane
