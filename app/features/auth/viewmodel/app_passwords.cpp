/*
 * Forwards each app-password request to the remote repository through authorized, which calls the
 * lambda with a token. Each method copies ref_ into a local so the Ref stays held for the whole
 * await.
 */
#include "app_passwords.h"

#include "features/auth/repositories/authorized.h"

namespace orvane {

QCoro::Task<Outcome<QList<AppPasswordEntry>>> AppPasswords::list()
{
  auto ref = ref_;
  auto remote = ref->read(appPasswordsRemoteRepositoryProvider);
  // Capturing by reference is enough here: remote and the arguments live in this frame until the
  // awaited call finishes.
  co_return co_await authorized<QList<AppPasswordEntry>>(*ref, [&](QString token) { return remote->list(token); });
}

QCoro::Task<Outcome<CreatedAppPassword>> AppPasswords::create(QString name)
{
  auto ref = ref_;
  auto remote = ref->read(appPasswordsRemoteRepositoryProvider);
  co_return co_await authorized<CreatedAppPassword>(*ref, [&](QString token) { return remote->create(name, token); });
}

QCoro::Task<Outcome<void>> AppPasswords::remove(QString id)
{
  auto ref = ref_;
  auto remote = ref->read(appPasswordsRemoteRepositoryProvider);
  co_return co_await authorized<void>(*ref, [&](QString token) { return remote->remove(id, token); });
}

}  // namespace orvane
