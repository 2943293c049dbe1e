#pragma once

#include "features/auth/model/user_model.h"

#include "core/state/state.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace orvane {

class PreferencesStore;
class SecureKeyStore;

// The saved session: the token in the system's secure key store, a copy of the user's public
// fields in the preferences, and the token of this run in memory. Both are kept per server (see
// ServerConstats::scopedToServer), so a token is only ever read back for the server that gave it.
class AuthLocalRepository {
public:
  static inline const QString tokenKey = QStringLiteral("x-auth-token");
  static inline const QString cachedUserKey = QStringLiteral("cached-user");
  // The server of the last successful sign-in on this device; signing out keeps it.
  static inline const QString serverKey = QStringLiteral("server-address");

  // Which server's saved things keep their unmarked names: recorded the first time, as the
  // remembered server or else the default of that day.
  static inline const QString homeServerKey = QStringLiteral("home-server");

  static std::optional<QString> rememberedServer(const PreferencesStore& preferences);
  static QString homeServer(PreferencesStore& preferences);

  // Opens the store with the saved token; also moves a token that older versions kept in the
  // preferences into the secure key store.
  static QCoro::Task<std::shared_ptr<AuthLocalRepository>> load(PreferencesStore& preferences,
                                                                 SecureKeyStore& secureStore);

  AuthLocalRepository(PreferencesStore& preferences, SecureKeyStore& secureStore, std::optional<QString> token);

  const std::optional<QString>& token() const { return token_; }
  // Remembers the token for this run at once, then saves it, and the server it came from; a failed
  // save keeps it for this run.
  QCoro::Task<> setToken(QString token);
  // Forgets the token and the cached user, in memory and on the device.
  QCoro::Task<> removeToken();
  // Saves the user's id, name and email (never the token) as the cached copy.
  void saveUser(const UserModel& user);
  // The cached copy with the token of this run, or none.
  std::optional<UserModel> getCachedUser() const;

private:
  PreferencesStore& preferences_;
  SecureKeyStore& secureStore_;
  std::optional<QString> token_;
};

inline const auto authLocalRepositoryProvider =
    state::ValueCell<AuthLocalRepository>::mustBeOverridden(QStringLiteral("authLocalRepositoryProvider"));

}  // namespace orvane
