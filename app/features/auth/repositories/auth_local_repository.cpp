/*
 * Keeps the session on the device. The token goes to the secure key store under a per-server key,
 * the user's public fields go to the preferences, and the current token lives in token_. load()
 * builds the repository: it reads the secure store and moves a token left in the preferences. Most
 * storage failures are logged rather than thrown, so signing in and out still works in memory.
 */
#include "auth_local_repository.h"

#include "core/constants/server_address.h"
#include "core/constants/server_constats.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secure_key_store.h"
#include "core/utils/diagnostics.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvane {

namespace {

QString reasonOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

QString tokenKeyHere() { return ServerConstats::scopedToServer(AuthLocalRepository::tokenKey); }
QString cachedUserKeyHere() { return ServerConstats::scopedToServer(AuthLocalRepository::cachedUserKey); }

}  // namespace

std::optional<QString> AuthLocalRepository::rememberedServer(const PreferencesStore& preferences)
{
  const auto saved = preferences.getString(serverKey);
  // A saved address goes through normaliseServerAddress, which can itself give none. No saved
  // address also gives none.
  return saved ? normaliseServerAddress(*saved) : std::nullopt;
}

AuthLocalRepository::AuthLocalRepository(PreferencesStore& preferences, SecureKeyStore& secureStore,
                                         std::optional<QString> token)
    : preferences_(preferences), secureStore_(secureStore), token_(std::move(token))
{
}

QString AuthLocalRepository::homeServer(PreferencesStore& preferences)
{
  // Once the home server is recorded it never changes, even when a later sign-in remembers another
  // server.
  if (const auto recorded = preferences.getString(homeServerKey))
    return *recorded;
  const QString home = rememberedServer(preferences).value_or(ServerConstats::defaultUrl());
  try {
    preferences.setString(homeServerKey, home);
  } catch (const std::exception& error) {
    // A failed record still returns the same choice this time. The next call works it out again,
    // though, and may choose differently if the remembered server has changed meanwhile.
    logDiagnostic(QStringLiteral("Could not record the home server: "), reasonOf(error));
  }
  return home;
}

QCoro::Task<std::shared_ptr<AuthLocalRepository>> AuthLocalRepository::load(PreferencesStore& preferences,
                                                                             SecureKeyStore& secureStore)
{
  std::optional<QString> token;
  try {
    // A failed read leaves the token empty, and the run starts as if nobody were signed in.
    token = co_await secureStore.read(tokenKeyHere());
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not read the saved login: "), reasonOf(error));
  }

  // Earlier versions kept the default server's token in the preferences.
  const auto legacyToken = tokenKeyHere() == tokenKey ? preferences.getString(tokenKey) : std::nullopt;
  // The preferences are checked only when the scoped key equals the plain one. If the secure store
  // already gave a token, that token wins and the copy in the preferences is simply dropped.
  if (legacyToken) {
    if (!token) {
      try {
        // The token is written under the plain tokenKey, which in this case is the same as
        // tokenKeyHere().
        co_await secureStore.write(tokenKey, *legacyToken);
      } catch (const std::exception& error) {
        // The entry stays in the preferences, so the move is tried again at the next start.
        logDiagnostic(QStringLiteral("Could not move the saved login: "), reasonOf(error));
        // The session for this run still opens with the token from the preferences.
        co_return std::make_shared<AuthLocalRepository>(preferences, secureStore, *legacyToken);
      }
      token = *legacyToken;
    }
    // This is reached only once the secure store holds a token, so removing the copy in the
    // preferences loses nothing.
    preferences.remove(tokenKey);
  }
  co_return std::make_shared<AuthLocalRepository>(preferences, secureStore, token);
}

QCoro::Task<> AuthLocalRepository::setToken(QString token)
{
  token_ = token;
  try {
    preferences_.setString(serverKey, ServerConstats::productionUrl());
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not remember the server: "), reasonOf(error));
  }
  try {
    co_await secureStore_.write(tokenKeyHere(), token);
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not save the login: "), reasonOf(error));
  }
}

QCoro::Task<> AuthLocalRepository::removeToken()
{
  // The in-memory token is cleared first, so getCachedUser gives none at once, even if both
  // removals below fail.
  token_.reset();
  try {
    preferences_.remove(cachedUserKeyHere());
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not forget the signed-in user: "), reasonOf(error));
  }
  try {
    co_await secureStore_.remove(tokenKeyHere());
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not remove the saved login: "), reasonOf(error));
  }
}

void AuthLocalRepository::saveUser(const UserModel& user)
{
  // Only the three public fields are written; getCachedUser puts the token back from memory.
  const JsonFields cached{{QStringLiteral("id"), user.id},
                          {QStringLiteral("name"), user.name},
                          {QStringLiteral("email"), user.email}};
  // Unlike the other writes in this class, a failing setString here is not caught and reaches the
  // caller.
  preferences_.setString(cachedUserKeyHere(), QString::fromUtf8(encodeJsonObject(cached)));
}

std::optional<UserModel> AuthLocalRepository::getCachedUser() const
{
  const auto cached = preferences_.getString(cachedUserKeyHere());
  // With no token in memory there is no cached user, even when a stored copy remains, for example
  // after a failed removal.
  if (!token_ || !cached)
    return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(cached->toUtf8());
  // Damaged text or text that is not a JSON object counts as no copy, not as an error.
  if (!document.isObject())
    return std::nullopt;
  const QJsonValue id = document.object().value(QStringLiteral("id"));
  // An entry without a non-empty string id is refused, so a returned user always has an id.
  if (!id.isString() || id.toString().isEmpty())
    return std::nullopt;
  // The token of this run overrides any token field found in the stored object.
  return UserModel::fromMap(document.object()).copyWith(*token_);
}

}  // namespace orvane
