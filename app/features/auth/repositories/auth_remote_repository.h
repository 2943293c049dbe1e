#pragma once

#include "features/auth/model/user_model.h"

#include "core/failure/outcome.h"
#include "core/network/api_client.h"
#include "core/state/state.h"

#include <qcoro/qcorotask.h>

namespace orvane {

// The client of the server's account interface under "/auth". Nothing here throws: every
// operation returns an Outcome whose failure carries the message for the user.
class AuthRemoteRepository {
public:
  explicit AuthRemoteRepository(Clock& clock) : api_(clock) {}

  static inline const QString noServer = QStringLiteral("No Orvane server answers at this address.");

  // Whether an Orvane server answers at that base address: it refuses a request without a
  // session with 401 and a JSON detail, which a web page or another service does not. Fails with
  // noServer for an answer of anything else, and as every request does when nothing answers.
  QCoro::Task<Outcome<void>> checkServer(QString server);
  // A needed second step comes back as the failure MfaRequired(mfaToken).
  QCoro::Task<Outcome<UserModel>> login(QString email, QString password);
  QCoro::Task<Outcome<UserModel>> loginSecondStep(QString code, QString mfaToken);
  QCoro::Task<Outcome<UserModel>> signUp(QString name, QString email, QString password);
  QCoro::Task<Outcome<UserModel>> getCurrentUserData(QString token);
  QCoro::Task<Outcome<void>> forgotPassword(QString email);
  QCoro::Task<Outcome<void>> resetPassword(QString code, QString email, QString newPassword);
  QCoro::Task<Outcome<void>> changePassword(QString currentPassword, QString newPassword, QString token);
  QCoro::Task<Outcome<void>> deleteAccount(QString password, QString token);
  // Tells the server the session ended; never fails and reports nothing.
  QCoro::Task<> logout(QString token);

private:
  QCoro::Task<Outcome<UserModel>> _signedIn(ApiRequest request);
  QCoro::Task<Outcome<void>> _send(QByteArray method, QString path, JsonFields body, int successStatus,
                                   std::optional<QString> token = std::nullopt);

  ApiClient api_;
};

inline const state::ValueCell<AuthRemoteRepository> authRemoteRepositoryProvider{
    QStringLiteral("authRemoteRepositoryProvider"), state::Lifetime::Dropped, [](state::Ref& ref) {
      return std::make_shared<AuthRemoteRepository>(*ref.read(state::clockProvider));
    }};

}  // namespace orvane
