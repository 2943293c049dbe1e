/*
 * Carries out the password and account requests through the remote auth repository and turns each
 * Outcome into an optional failure message, where none means success. Forgot and reset need no
 * session. Change password and delete account go through authorized, which hands the lambda a
 * token. Deleting the account, once the server agrees, runs every registered listener in turn and
 * then ends the session of the token read before the request.
 */
#include "account_actions.h"

#include "account_deleted_listeners.h"
#include "current_user_notifier.h"

#include "features/auth/repositories/auth_remote_repository.h"
#include "features/auth/repositories/authorized.h"

namespace orvane {

namespace {

std::optional<QString> messageOf(const Outcome<void>& outcome)
{
  if (const auto failure = outcome.failure())
    return failure->message;
  return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<QString>> AccountActions::forgotPassword(QString email)
{
  auto remote = ref_->read(authRemoteRepositoryProvider);
  co_return messageOf(co_await remote->forgotPassword(email.trimmed()));
}

QCoro::Task<std::optional<QString>> AccountActions::resetPassword(QString code, QString email, QString newPassword)
{
  auto remote = ref_->read(authRemoteRepositoryProvider);
  // Code and email are trimmed; the new password is sent exactly as typed, so spaces stay part of
  // it.
  co_return messageOf(co_await remote->resetPassword(code.trimmed(), email.trimmed(), newPassword));
}

QCoro::Task<std::optional<QString>> AccountActions::changePassword(QString currentPassword, QString newPassword)
{
  // The local copy keeps the Ref alive in this coroutine's frame across the await, and the
  // lambda's captures by reference stay valid until authorized finishes.
  auto ref = ref_;
  auto remote = ref->read(authRemoteRepositoryProvider);
  co_return messageOf(co_await authorized<void>(*ref, [&](QString token) {
    return remote->changePassword(currentPassword, newPassword, token);
  }));
}

QCoro::Task<std::optional<QString>> AccountActions::deleteAccount(QString password)
{
  auto ref = ref_;
  auto remote = ref->read(authRemoteRepositoryProvider);
  // Read before the request, so sessionEnded ends only this session and leaves alone anyone who
  // signed in while the deletion ran.
  const std::optional<QString> token = ref->read(authLocalRepositoryProvider)->token();
  const Outcome<void> outcome = co_await authorized<void>(
      *ref, [&](QString token) { return remote->deleteAccount(password, token); });
  if (outcome.isSuccess()) {
    // What this device keeps of the account goes first, while the user is still known, then the session.
    const auto listeners = ref->read(accountDeletedListenersProvider);
    for (const AccountDeletedListeners::Listener& listener : listeners->all()) {
      // Each listener's task is awaited before the next one starts, so they run one at a time in
      // registration order, all before the session ends.
      auto forgetting = listener(ref);
      co_await std::move(forgetting);
    }
    co_await ref->readHolder(currentUserProvider)->sessionEnded(token.value_or(QString()));
  }
  co_return messageOf(outcome);
}

}  // namespace orvane
