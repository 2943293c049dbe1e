#pragma once

#include "features/auth/model/user_model.h"

#include "core/state/state.h"

#include <optional>

namespace orvane {

class AuthLocalRepository;
class AuthRemoteRepository;

// One sign-in or sign-up attempt of the sign-in screens: none while idle, loading during an
// attempt, then the user or the failure's message.
class AuthViewModel final : public state::Holder<std::optional<state::Loadable<UserModel>>> {
public:
  std::optional<state::Loadable<UserModel>> build() override;

  // At the server of that (normalised) address, which this device talks to from then on; an
  // address where no Orvane server answers fails before any account data is sent. Returns the
  // token of a second sign-in step when the account needs one.
  QCoro::Task<std::optional<QString>> loginUser(QString server, QString email, QString password);
  QCoro::Task<> verifySecondStep(QString code, QString mfaToken);
  QCoro::Task<> signUpUser(QString server, QString email, QString name, QString password);

private:
  QCoro::Task<bool> _useServer(QString server);
  void _loginSuccess(const UserModel& user);
  void setLoading();
  void setError(const QString& message);

  std::shared_ptr<AuthRemoteRepository> remote_;
  std::shared_ptr<AuthLocalRepository> session_;
};

inline const state::HolderCell<AuthViewModel> authViewModelProvider{QStringLiteral("authViewModelProvider"),
                                                                    state::Lifetime::Dropped};

}  // namespace orvane
