#pragma once

#include "account_limits.h"

#include "server_context.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace orvane::server {

// Counts wrong guesses at an account's secrets and locks what is guessed at too often, so
// guessing stays slow. Passwords count per source, so nobody locks the owner out from elsewhere,
// and per account as a ceiling; authenticator and reset codes count per account, whatever sign-in
// or source they came through. Every guess is counted in the database before it is judged (an
// atomic increment), so guesses sent side by side cannot get past a limit.
class CredentialCheck {
public:
  enum class Outcome { accepted, wrong, locked };
  // A password given to sign in, or re-checked in a signed-in session (changing the password,
  // deleting the account): the locks of the sign-in (authenticator codes) do not close the owner's
  // own session off from changing a password someone else knows.
  enum class PasswordUse { signIn, recheck };

  CredentialCheck(ServerContext& context, const AccountLimits& limits) : context_(context), limits_(limits) {}

  // Asked before a password is hashed, so a locked account costs no work.
  bool passwordLocked(const QString& userId, const QString& source, PasswordUse use) const;
  // After a password from the source was compared. A right password is refused as well while
  // the account is locked for the source. Once wrong passwords from all sources together reach
  // the ceiling, each source gets one try per lock time: guessing slows down for everyone, but
  // nobody can lock the owner out.
  Outcome settlePassword(const QString& userId, const QString& source, PasswordUse use, bool matches);
  // Judges an authenticator or recovery code (codeIsRight runs only when the guess may be
  // judged). Too many wrong ones lock the account's sign-in for every source.
  Outcome checkSecondStep(const QString& userId, const std::function<bool()>& codeIsRight);
  // Judges a reset code the same way; too many wrong ones refuse the account's codes for a day.
  Outcome checkResetCode(const QString& userId, const std::function<bool()>& codeIsRight);
  // Forgets every count and lifts every lock of the account (its password was reset).
  void clear(const QString& userId);

  // Forgets counts whose window and lock have both passed.
  void purgeExpired();

  int lockMinutes() const { return static_cast<int>(limits_.lockSeconds / 60); }

private:
  struct Rule {
    int limit;
    qint64 windowSeconds;
    qint64 lockSeconds;
  };
  // The scopes whose lock refuses a password: the source's first.
  static QStringList passwordScopes(const QString& source, PasswordUse use);
  Outcome judge(const QString& userId, const QString& scope, const Rule& rule, const std::function<bool()>& isRight);
  // Counts one guess at the scope, in a new window once the last has passed; returns the count.
  int count(const QString& userId, const QString& scope, qint64 windowSeconds);
  bool lockedIn(const QString& userId, const QStringList& scopes) const;
  void lock(const QString& userId, const QString& scope, qint64 seconds);
  void forget(const QString& userId, const QString& scope);

  ServerContext& context_;
  AccountLimits limits_;
};

}  // namespace orvane::server
