#pragma once

#include "subsonic_reply.h"

#include "accounts/account_store.h"
#include "accounts/accounts_api.h"
#include "accounts/app_password_store.h"
#include "accounts/credential_check.h"

#include <QHash>
#include <QHostAddress>
#include <QMutex>

namespace orvane::server::subsonic {

// Who is asking, from the API's sign-in parameters: "u" (the account's email address) with "t"
// and "s" (md5 of an app password and the salt) or "p" (an app password, plain or "enc:" hex), or
// "apiKey" (an app password alone). Only app passwords are taken, never the account password.
// Wrong ones count like wrong sign-ins: per source and per account (CredentialCheck, which counts
// names no account has alike), and against the source's allowance of the account routes.
class Authenticator {
public:
  Authenticator(ServerContext& context, AccountStore& accounts, AppPasswordStore& passwords, CredentialCheck& credentials,
                AccountsApi& attempts)
      : context_(context), accounts_(accounts), passwords_(passwords), credentials_(credentials), attempts_(attempts)
  {
  }

  struct SignedIn {
    QString userId;
    QString username;
  };
  // Throws Failure (10, 40, 43, 44).
  SignedIn signIn(const Params& params, const QHostAddress& source);

private:
  SignedIn byApiKey(const QString& apiKey, const QHostAddress& source);
  // The id of the secret the parameters prove, or empty.
  static QString matchingPassword(const std::vector<AppSecret>& secrets, const Params& params);
  [[noreturn]] void refuse(const QHostAddress& source, int code, const QString& message);
  bool acceptedLately(const QString& key);
  void rememberAccepted(const QString& key);

  ServerContext& context_;
  AccountStore& accounts_;
  AppPasswordStore& passwords_;
  CredentialCheck& credentials_;
  AccountsApi& attempts_;
  // Sign-ins accepted within the last minute, by account and source: the apps sign every request,
  // and a right password needs no counting once it was counted.
  QMutex acceptedLock_;
  QHash<QString, qint64> accepted_;
};

}  // namespace orvane::server::subsonic
