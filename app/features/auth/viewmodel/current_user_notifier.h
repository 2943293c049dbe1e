#pragma once

#include "features/auth/model/user_model.h"

#include "core/state/state.h"

#include <optional>

namespace orvane {

// Who is signed in: loading during the first check, then the user or none. Every way a session
// ends goes through here, and the router follows it.
class CurrentUserNotifier final : public state::AsyncHolder<std::optional<UserModel>> {
public:
  // Confirms the saved session with the server; offline, the cached copy stands in.
  QCoro::Task<std::optional<UserModel>> build() override;

  void setUser(const UserModel& user);
  // Ends the session of that token after the server refused it, or closed the account; does
  // nothing when nobody, or somebody who signed in since, is signed in with another token.
  QCoro::Task<> sessionEnded(QString token);
  // Signs out on request of the user, whether or not the server can be reached.
  QCoro::Task<> logout();

  std::optional<UserModel> user() const;
};

inline const state::AsyncHolderCell<CurrentUserNotifier> currentUserProvider{
    QStringLiteral("currentUserProvider"), state::Lifetime::KeptAlive};

}  // namespace orvane
