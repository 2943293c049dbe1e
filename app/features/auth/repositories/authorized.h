#pragma once

#include "features/auth/repositories/auth_local_repository.h"
#include "features/auth/viewmodel/current_user_notifier.h"

#include "core/failure/outcome.h"
#include "core/state/state.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace orvane {

// Runs an authenticated call with the session's token. Without a token it fails at once with
// "You are not logged in."; an "unauthorized" reply ends the session and is still handed back so
// the caller shows its message. The session ends even when the calling cell was rebuilt or
// dropped while the call was on its way: the server's answer is about the session, not the cell;
// but only that session: a late answer never signs out whoever signed in since.
// The caller keeps its Ref alive across the call (a holder's keepAlive(), or Ref::share()); it is
// not used after the wait.
template <class T>
QCoro::Task<Outcome<T>> authorized(state::Ref& caller, std::function<QCoro::Task<Outcome<T>>(QString token)> call)
{
  const auto token = caller.read(authLocalRepositoryProvider)->token();
  if (!token)
    co_return AppFailure{QStringLiteral("You are not logged in.")};
  auto user = caller.readHolder(currentUserProvider);
  auto request = call(*token);
  Outcome<T> result = co_await std::move(request);
  if (const auto failure = result.failure(); failure && failure->unauthorized)
    co_await user->sessionEnded(*token);
  co_return result;
}

}  // namespace orvane
