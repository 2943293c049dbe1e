#pragma once

#include "http/router.h"
#include "server_context.h"

#include <QStringList>

#include <functional>
#include <mutex>

namespace orvane::server {

// Accounts, sessions and the second sign-in step under "/auth".
class AccountsApi {
public:
  static constexpr int maxFailedSignIns = 5;
  static constexpr qint64 lockSeconds = 15 * 60;
  static constexpr qint64 secondStepSeconds = 5 * 60;
  static constexpr int maxCodeAttempts = 5;
  static constexpr qint64 resetCodeSeconds = 15 * 60;
  // Reset codes one address may ask for per hour: with five guesses a code, a few dozen guesses a
  // day at most against a million codes.
  static constexpr int maxResetCodesPerHour = 3;
  static constexpr qint64 resetWindowSeconds = 60 * 60;
  // A session's last use is written at most this often, not on every request.
  static constexpr qint64 sessionTouchSeconds = 60;

  explicit AccountsApi(ServerContext& context);
  void addRoutes(Router& router);
  // Told the account whose sessions (some or all) just ended: signed out, password changed or
  // reset, account deleted, or expired.
  void onSessionsEnded(std::function<void(const QString& userId)> listener) { sessionsEnded_ = std::move(listener); }

  // The id of the request's signed-in user; throws a 401 HttpError.
  QString requireUser(const Request& request) const;
  // The id of the signed-in user, or empty for a request without a valid session.
  QString optionalUser(const Request& request) const;
  // The account of a live session token, or empty; a use refreshes the session like a request.
  QString userForToken(const QString& token) const;

  // Creates an account (the demo seeding uses it); throws HttpError like sign-up.
  QString createAccount(const QString& name, const QString& email, const QString& password);

  // Removes sessions unused for too long, pending second steps, reset codes and reset requests
  // that have run out. The server runs it at start and every hour.
  void purgeExpired();

  struct SecondStepSetup {
    QString secret;  // base32
    QString uri;
    QStringList recoveryCodes;
  };
  // Turns the authenticator step on (again) for the account; throws HttpError 404 when unknown.
  SecondStepSetup enableSecondStep(const QString& email);

private:
  Response signUp(Request& request);
  Response signIn(Request& request);
  Response secondStep(Request& request);
  Response currentUser(Request& request);
  Response forgotPassword(Request& request);
  Response resetPassword(Request& request);
  Response changePassword(Request& request);
  Response deleteAccount(Request& request);
  Response logout(Request& request);

  struct NewAccount {
    QString name;
    QString email;
  };
  NewAccount checkNewAccount(const QString& name, const QString& email, const QString& password) const;
  QString insertAccount(const NewAccount& account, const QString& passwordHash);
  Response afterSignInCheck(const QString& userId, bool passwordMatches);
  Response signedIn(const QString& userId);
  QJsonObject userObject(const QString& userId) const;
  QString passwordHashOf(const QString& userId) const;

  void endedSessionsOf(const QString& userId) const;

  ServerContext& context_;
  // Checked against when no account has the address, so timing does not tell which addresses exist.
  // Made on the first such sign-in, not at start: handlers run on several threads.
  const QString& standInHash() const;
  mutable std::once_flag standInMade_;
  mutable QString standInHash_;
  std::function<void(const QString&)> sessionsEnded_;
};

}  // namespace orvane::server
