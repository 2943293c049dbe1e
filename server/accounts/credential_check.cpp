/*
 * Counts guesses at passwords and codes per account and scope in the sign_in_failures table, each
 * row holding a window start, a failure count and a lock end; for an unknown account name the
 * count and lock come from unknownNames_. judge is the common step: count first, refuse when over
 * the limit or locked, accept and forget on a right guess, and lock on the last allowed wrong one.
 * Password checks add a lock over all sources once an account gathers too many wrong passwords in
 * an hour, which cuts each source to one guess.
 */
#include "credential_check.h"

#include <QSqlQuery>

#include <algorithm>

namespace orvane::server {

namespace {

// What is counted: wrong passwords of one source, of all sources together, authenticator codes
// and reset codes. A source's scope has a prefix of its own, so no address names another scope.
const QString everySource = QStringLiteral("all sources");
const QString secondStepCodes = QStringLiteral("second step");
const QString resetCodes = QStringLiteral("reset code");

QString sourceScope(const QString& source) { return QStringLiteral("source ") + source; }

constexpr qint64 hour = 60 * 60;
constexpr qint64 day = 24 * hour;

}  // namespace

// A re-check while signed in heeds only the source's own lock; a sign-in is also refused while
// authenticator codes are locked.
QStringList CredentialCheck::passwordScopes(const QString& source, PasswordUse use)
{
  if (use == PasswordUse::recheck)
    return {sourceScope(source)};
  return {sourceScope(source), secondStepCodes};
}

bool CredentialCheck::passwordLocked(const QString& userId, const QString& source, PasswordUse use) const
{
  return lockedIn({userId, QString()}, passwordScopes(source, use));
}

bool CredentialCheck::unknownNameLocked(const QString& name, const QString& source) const
{
  return lockedIn(unknownName(name), passwordScopes(source, PasswordUse::signIn));
}

CredentialCheck::Outcome CredentialCheck::settlePassword(const QString& userId, const QString& source, PasswordUse use,
                                                         bool matches)
{
  return settle({userId, QString()}, source, use, matches);
}

CredentialCheck::Outcome CredentialCheck::settleUnknownName(const QString& name, const QString& source)
{
  return settle(unknownName(name), source, PasswordUse::signIn, false);
}

CredentialCheck::Outcome CredentialCheck::settle(const Guessed& who, const QString& source, PasswordUse use, bool matches)
{
  // While the account's second-step codes are locked, a sign-in is refused before anything is
  // counted.
  if (use == PasswordUse::signIn && lockedIn(who, {secondStepCodes}))
    return Outcome::locked;
  const bool slowedDown = lockedIn(who, {everySource});
  // While the all-sources lock holds, each source's limit drops to one guess per window: a source
  // that already guessed is refused, and a wrong guess locks it.
  const Rule perSource{slowedDown ? 1 : limits_.wrongPasswordsPerSource, limits_.lockSeconds, limits_.lockSeconds};
  const Outcome outcome = judge(who, sourceScope(source), perSource, [matches] { return matches; });
  // The account-wide counter grows only on wrong passwords; the one that brings the hour's count
  // up to wrongPasswordsPerAccountHour sets the lock.
  if (outcome == Outcome::wrong && count(who, everySource, hour) >= limits_.wrongPasswordsPerAccountHour)
    lock(who, everySource, limits_.lockSeconds);
  return outcome;
}

CredentialCheck::Outcome CredentialCheck::checkSecondStep(const QString& userId, const std::function<bool()>& codeIsRight)
{
  return judge({userId, QString()}, secondStepCodes, {limits_.wrongSecondStepCodes, limits_.lockSeconds, limits_.lockSeconds},
               codeIsRight);
}

CredentialCheck::Outcome CredentialCheck::checkResetCode(const QString& userId, const std::function<bool()>& codeIsRight)
{
  // Reset codes use a day both as the window and as the lock length.
  return judge({userId, QString()}, resetCodes, {limits_.wrongResetCodesPerDay, day, day}, codeIsRight);
}

CredentialCheck::Outcome CredentialCheck::judge(const Guessed& who, const QString& scope, const Rule& rule,
                                                const std::function<bool()>& isRight)
{
  // Counted first: of guesses sent side by side, only those within the limit are judged.
  const int guesses = count(who, scope, rule.windowSeconds);
  // Example with limit 5: guesses 1 to 4 answer wrong and the fifth wrong one locks; a sixth sent
  // alongside counts 6 and is refused without being judged.
  if (guesses > rule.limit || lockedIn(who, {scope}))
    return Outcome::locked;
  if (isRight()) {
    // A right guess clears only this scope's row, so counts in other scopes stand.
    forget(who.userId, scope);
    return Outcome::accepted;
  }
  if (guesses >= rule.limit)
    lock(who, scope, rule.lockSeconds);
  return Outcome::wrong;
}

int CredentialCheck::count(const Guessed& who, const QString& scope, qint64 windowSeconds)
{
  const qint64 now = context_.nowSeconds();
  // Inside the window (window_start later than now minus the window) the count grows by one;
  // otherwise it restarts at 1 from now. Example: with a window of 3600 started at 1000, a guess
  // at 4000 adds one, while one at 5000 restarts with window_start 5000.
  QSqlQuery counted = context_.db.run(
      // Nothing is counted for an account deleted meanwhile (its row would break the foreign key),
      // nor for an unknown name.
      QStringLiteral("INSERT INTO sign_in_failures (user_id, scope, window_start, failures, locked_until) "
                     "SELECT id, ?, ?, 1, 0 FROM users WHERE id = ? ON CONFLICT (user_id, scope) DO UPDATE SET "
                     "failures = CASE WHEN sign_in_failures.window_start > ? THEN sign_in_failures.failures + 1 ELSE 1 END, "
                     "window_start = CASE WHEN sign_in_failures.window_start > ? THEN sign_in_failures.window_start "
                     "ELSE excluded.window_start END "
                     "RETURNING failures"),
      {scope, now, who.userId, now - windowSeconds, now - windowSeconds});
  // When the account does not exist, no row comes back and the count is 0.
  const int stored = counted.next() ? counted.value(0).toInt() : 0;
  return who.unknownName.isEmpty() ? stored : unknownNames_.count(who.unknownName, scope, now, windowSeconds);
}

bool CredentialCheck::lockedIn(const Guessed& who, const QStringList& scopes) const
{
  Q_ASSERT(!scopes.isEmpty());
  // One placeholder per scope lets all scopes be checked in a single query; a lock in any of them
  // counts.
  QStringList marks;
  QVariantList values{who.userId};
  for (const QString& scope : scopes) {
    marks << QStringLiteral("?");
    values << scope;
  }
  const qint64 now = context_.nowSeconds();
  values << now;
  const bool stored = context_.db
                          .scalar(QStringLiteral("SELECT 1 FROM sign_in_failures WHERE user_id = ? AND scope IN (%1) AND locked_until > ?")
                                      .arg(marks.join(u',')),
                                  values)
                          .isValid();
  if (who.unknownName.isEmpty())
    return stored;
  return std::ranges::any_of(scopes, [&](const QString& scope) { return unknownNames_.locked(who.unknownName, scope, now); });
}

void CredentialCheck::lock(const Guessed& who, const QString& scope, qint64 seconds)
{
  const qint64 now = context_.nowSeconds();
  // This only updates an existing row, which the preceding count has made; resetting failures and
  // the window start means counting begins afresh after the lock.
  context_.db.run(QStringLiteral("UPDATE sign_in_failures SET locked_until = ?, failures = 0, window_start = ? "
                                 "WHERE user_id = ? AND scope = ?"),
                  {now + seconds, now, who.userId, scope});
  if (!who.unknownName.isEmpty())
    unknownNames_.lock(who.unknownName, scope, now, seconds);
}

void CredentialCheck::forget(const QString& userId, const QString& scope)
{
  context_.db.run(QStringLiteral("DELETE FROM sign_in_failures WHERE user_id = ? AND scope = ?"), {userId, scope});
}

void CredentialCheck::purgeExpired()
{
  // The longest window is a day (reset codes).
  const qint64 now = context_.nowSeconds();
  // A row that is neither locked nor in a window started within the last day can no longer count
  // toward anything, since a day is the longest window.
  context_.db.run(QStringLiteral("DELETE FROM sign_in_failures WHERE locked_until < ? AND window_start < ?"), {now, now - day});
  unknownNames_.purgeExpired(now, day);
}

void CredentialCheck::clear(const QString& userId)
{
  // Removes the account's rows in every scope at once.
  context_.db.run(QStringLiteral("DELETE FROM sign_in_failures WHERE user_id = ?"), {userId});
}

}  // namespace orvane::server
