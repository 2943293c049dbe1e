#include "auth_local_repository.h"

#include "core/platform/preferences_store.h"
#include "core/platform/secure_key_store.h"
#include "core/utils/diagnostics.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvane {

namespace {

QString reasonOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

AuthLocalRepository::AuthLocalRepository(PreferencesStore& preferences, SecureKeyStore& secureStore,
                                         std::optional<QString> token)
    : preferences_(preferences), secureStore_(secureStore), token_(std::move(token))
{
}

QCoro::Task<std::shared_ptr<AuthLocalRepository>> AuthLocalRepository::load(PreferencesStore& preferences,
                                                                             SecureKeyStore& secureStore)
{
  std::optional<QString> token;
  try {
    token = co_await secureStore.read(tokenKey);
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not read the saved login: "), reasonOf(error));
  }

  if (const auto legacyToken = preferences.getString(tokenKey)) {
    if (!token) {
      try {
        co_await secureStore.write(tokenKey, *legacyToken);
      } catch (const std::exception& error) {
        // The entry stays in the preferences, so the move is tried again at the next start.
        logDiagnostic(QStringLiteral("Could not move the saved login: "), reasonOf(error));
        co_return std::make_shared<AuthLocalRepository>(preferences, secureStore, *legacyToken);
      }
      token = *legacyToken;
    }
    preferences.remove(tokenKey);
  }
  co_return std::make_shared<AuthLocalRepository>(preferences, secureStore, token);
}

QCoro::Task<> AuthLocalRepository::setToken(QString token)
{
  token_ = token;
  try {
    co_await secureStore_.write(tokenKey, token);
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not save the login: "), reasonOf(error));
  }
}

QCoro::Task<> AuthLocalRepository::removeToken()
{
  token_.reset();
  preferences_.remove(cachedUserKey);
  try {
    co_await secureStore_.remove(tokenKey);
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not remove the saved login: "), reasonOf(error));
  }
}

void AuthLocalRepository::saveUser(const UserModel& user)
{
  const JsonFields cached{{QStringLiteral("id"), user.id},
                          {QStringLiteral("name"), user.name},
                          {QStringLiteral("email"), user.email}};
  preferences_.setString(cachedUserKey, QString::fromUtf8(encodeJsonObject(cached)));
}

std::optional<UserModel> AuthLocalRepository::getCachedUser() const
{
  const auto cached = preferences_.getString(cachedUserKey);
  if (!token_ || !cached)
    return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(cached->toUtf8());
  if (!document.isObject())
    return std::nullopt;
  const QJsonValue id = document.object().value(QStringLiteral("id"));
  if (!id.isString() || id.toString().isEmpty())
    return std::nullopt;
  return UserModel::fromMap(document.object()).copyWith(*token_);
}

}  // namespace orvane
