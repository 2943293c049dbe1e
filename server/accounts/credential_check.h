#pragma once

#include "account_limits.h"
#include "unknown_name_guesses.h"

#include "server_context.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace orvane::server {

// Counts wrong guesses at an account's secrets and locks what is guessed at too often, so
// guessing stays slow. Passwords count per source, so nobody locks the owner out from elsewhere,
// and per account as a ceiling; authenticator and reset codes count per account, whatever sign-in
// or source they came through. Every guess is counted in the database before it is judged (an
// atomic increment), so guesses sent side by side cannot get past a limit. A name no account has
// is counted the same way, under the name folded to lower case, so the answers (and when they
// turn into a lock) do not tell which names have accounts.
class CredentialCheck {
public:
  enum class Outcome { accepted, wrong, locked };
  // A password given to sign in, or re-checked in a signed-in session (changing the password,
  // deleting the account): the locks of the sign-in (authenticator codes) do not close the owner's
  // own session off from changing a password someone else knows.
  enum class PasswordUse { signIn, recheck };

  CredentialCheck(ServerContext& context, const AccountLimits& limits)
      : context_(context), limits_(limits), unknownNames_(unknownNamesKept)
  {
  }

  // Asked before a password is hashed, so a locked account costs no work.
  bool passwordLocked(const QString& userId, const QString& source, PasswordUse use) const;
  // After a password from the source was compared. A right password is refused as well while
  // the account is locked for the source. Once wrong passwords from all sources together reach
  // the ceiling, each source gets one try per lock time: guessing slows down for everyone, but
  // nobody can lock the owner out.
  Outcome settlePassword(const QString& userId, const QString& source, PasswordUse use, bool matches);
  // The same for a sign-in under a name no account has, whose password is always wrong. Its
  // guesses run the account's statements too, under an id no account has (which count nothing),
  // and are counted in memory.
  bool unknownNameLocked(const QString& name, const QString& source) const;
  Outcome settleUnknownName(const QString& name, const QString& source);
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

  // Counts of unknown names kept at most: a few megabytes.
  static constexpr qsizetype unknownNamesKept = 50'000;

private:
  // Whose password is guessed at: an account, or a name no account has (then userId is empty).
  struct Guessed {
    QString userId;
    QString unknownName;
  };
  struct Rule {
    int limit;
    qint64 windowSeconds;
    qint64 lockSeconds;
  };
  // The scopes whose lock refuses a password: the source's first.
  static QStringList passwordScopes(const QString& source, PasswordUse use);
  static Guessed unknownName(const QString& name) { return {QString(), name.toCaseFolded()}; }
  Outcome settle(const Guessed& who, const QString& source, PasswordUse use, bool matches);
  Outcome judge(const Guessed& who, const QString& scope, const Rule& rule, const std::function<bool()>& isRight);
  // Counts one guess at the scope, in a new window once the last has passed; returns the count.
  int count(const Guessed& who, const QString& scope, qint64 windowSeconds);
  bool lockedIn(const Guessed& who, const QStringList& scopes) const;
  void lock(const Guessed& who, const QString& scope, qint64 seconds);
  void forget(const QString& userId, const QString& scope);

  ServerContext& context_;
  AccountLimits limits_;
  UnknownNameGuesses unknownNames_;
};

}  // namespace orvane::server
