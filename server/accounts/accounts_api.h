#pragma once

#include "account_limits.h"
#include "account_store.h"
#include "credential_check.h"
#include "reset_code_store.h"
#include "second_step_store.h"
#include "session_store.h"

#include "http/http_error.h"
#include "http/router.h"
#include "http/source_rate_limit.h"
#include "server_context.h"
#include "songs/song_store.h"

#include "app_password_store.h"

#include <QStringList>

#include <mutex>

namespace orvane::server {

// What the account routes work on.
struct AccountStores {
  AccountStore& accounts;
  SessionStore& sessions;
  CredentialCheck& credentials;
  SecondStepStore& secondSteps;
  ResetCodeStore& resetCodes;
  SongStore& songs;  // an account's songs go with it
  // Revoked with every new password: a password for other apps made from a stolen session must
  // not outlive the change that ends it.
  AppPasswordStore& appPasswords;
};

// Accounts, sessions and the second sign-in step under "/auth".
class AccountsApi {
public:
  // Guesses one second-step token or one reset code takes before it is used up.
  static constexpr int maxCodeAttempts = 5;

  AccountsApi(ServerContext& context, AccountStores stores, const AccountLimits& limits);
  void addRoutes(Router& router);

  // Creates an account (the demo seeding uses it); throws HttpError like sign-up.
  QString createAccount(const QString& name, const QString& email, const QString& password);
  // Turns the authenticator step on (again) for the account; throws NotFound when unknown.
  SecondStepSetup enableSecondStep(const QString& email);
  // The handler, spending one of the source's attempts at the account routes first (429 when
  // none are left): the same allowance as sign-in.
  Handler rationed(Handler handler);
  // Takes one of the source's attempts: none when it may go on, else the seconds to wait.
  std::optional<int> takeAttempt(const QHostAddress& source) { return attempts_.take(source); }
  bool hasAttempt(const QHostAddress& source) { return attempts_.hasAttempt(source); }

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
  Response afterSignInCheck(const QString& userId, const QString& source, bool passwordMatches);
  // Counts a compared password from the source, at sign-in or re-checked (changing the password,
  // deleting the account); throws `wrong` when it is wrong, 429 while the account is locked.
  void requirePassword(const QString& userId, const QString& source, CredentialCheck::PasswordUse use, bool matches,
                       const HttpError& wrong);
  // Every attempt at an account route spends one of its source's attempts; none left: 429.
  Handler attempt(Response (AccountsApi::*route)(Request&));
  // The refusal of a password re-check or sign-in while the account is locked for the source.
  HttpError tooManySignIns() const;
  Response signedIn(const QString& userId);

  // Checked against when no account has the address, so timing does not tell which addresses exist.
  // Made on the first such sign-in, not at start: handlers run on several threads.
  const QString& standInHash() const;

  ServerContext& context_;
  AccountStores stores_;
  AccountLimits limits_;
  SourceRateLimit attempts_;
  mutable std::once_flag standInMade_;
  mutable QString standInHash_;
};

}  // namespace orvane::server
