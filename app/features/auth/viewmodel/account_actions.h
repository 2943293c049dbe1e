#pragma once

#include "core/state/state.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvane {

// The password and account operations of the sign-in and settings screens. Each returns the
// failure's message, or none on success. Kept alive, so follow-up steps run to their end even
// when the dialog that started them has closed.
class AccountActions {
public:
  explicit AccountActions(std::shared_ptr<state::Ref> ref) : ref_(std::move(ref)) {}

  QCoro::Task<std::optional<QString>> forgotPassword(QString email);
  QCoro::Task<std::optional<QString>> resetPassword(QString code, QString email, QString newPassword);
  QCoro::Task<std::optional<QString>> changePassword(QString currentPassword, QString newPassword);
  // On success also tells the features that keep something of the account, then ends the session.
  QCoro::Task<std::optional<QString>> deleteAccount(QString password);

private:
  std::shared_ptr<state::Ref> ref_;
};

inline const state::ValueCell<AccountActions> accountActionsProvider{
    QStringLiteral("accountActionsProvider"), state::Lifetime::KeptAlive,
    [](state::Ref& ref) { return std::make_shared<AccountActions>(ref.share()); }};

}  // namespace orvane
