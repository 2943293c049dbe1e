#pragma once

#include "features/auth/repositories/auth_local_repository.h"
#include "features/auth/viewmodel/current_user_notifier.h"

#include "core/failure/outcome.h"
#include "core/state/state.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace orvane {

// Runs an authenticated call with the session's token. Without a token it fails at once with
// "You are not logged in."; an "unauthorized" reply ends the session (once, and only while the
// calling cell is still mounted) and is still handed back so the caller shows its message.
// The caller keeps its Ref alive across the call (a holder's keepAlive(), or Ref::share()).
template <class T>
QCoro::Task<Outcome<T>> authorized(state::Ref& caller, std::function<QCoro::Task<Outcome<T>>(QString token)> call)
{
  const auto token = caller.read(authLocalRepositoryProvider)->token();
  if (!token)
    co_return AppFailure{QStringLiteral("You are not logged in.")};
  Outcome<T> result = co_await call(*token);
  if (const auto failure = result.failure(); failure && failure->unauthorized && caller.mounted())
    co_await caller.readHolder(currentUserProvider)->sessionEnded();
  co_return result;
}

}  // namespace orvane
