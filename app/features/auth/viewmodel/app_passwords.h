#pragma once

#include "features/auth/repositories/app_passwords_remote_repository.h"

#include "core/state/state.h"

#include <qcoro/qcorotask.h>

namespace orvane {

// The signed-in account's passwords for other apps, through its session (an ended session signs
// out as every authorised call does). Kept alive, so a change finishes when its screen has gone.
class AppPasswords {
public:
  explicit AppPasswords(std::shared_ptr<state::Ref> ref) : ref_(std::move(ref)) {}

  QCoro::Task<Outcome<QList<AppPasswordEntry>>> list();
  QCoro::Task<Outcome<CreatedAppPassword>> create(QString name);
  QCoro::Task<Outcome<void>> remove(QString id);

private:
  std::shared_ptr<state::Ref> ref_;
};

inline const state::ValueCell<AppPasswords> appPasswordsProvider{
    QStringLiteral("appPasswordsProvider"), state::Lifetime::KeptAlive,
    [](state::Ref& ref) { return std::make_shared<AppPasswords>(ref.share()); }};

}  // namespace orvane
