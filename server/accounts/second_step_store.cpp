/*
 * Stores the state of the authenticator step in the database. open issues a random token for a
 * sign-in whose password was right and keeps only its digest with an expiry; find returns that row
 * joined with the account's key, and countWrongCode and close update or remove it. claimStep keeps
 * the last time step each account used, useRecoveryCode consumes one-time codes by deleting them,
 * and enable replaces the key and every recovery code in one transaction.
 */
#include "second_step_store.h"

#include "security/crypto.h"
#include "security/totp.h"

#include <QSqlQuery>

namespace orvane::server {

QString SecondStepStore::open(const QString& userId)
{
  const QString token = crypto::randomToken();
  context_.db.run(QStringLiteral("INSERT INTO pending_second_steps (token_hash, user_id, expires_at) VALUES (?, ?, ?)"),
                  {crypto::digest(token), userId, context_.nowSeconds() + pendingSeconds});
  // Only the caller gets the plain token; every later lookup digests what the client sends back.
  return token;
}

std::optional<PendingSecondStep> SecondStepStore::find(const QString& token) const
{
  // The join means a pending step whose account row is gone is not found.
  QSqlQuery row = context_.db.run(
      QStringLiteral("SELECT p.user_id, p.expires_at, p.attempts, u.mfa_secret FROM pending_second_steps p "
                     "JOIN users u ON u.id = p.user_id WHERE p.token_hash = ?"),
      {crypto::digest(token)});
  if (!row.next())
    return std::nullopt;
  // expiresAt is returned, not checked: a row past its time is found until purgeExpired deletes
  // it.
  return PendingSecondStep{row.value(0).toString(), row.value(1).toLongLong(), row.value(2).toInt(), row.value(3).toString()};
}

void SecondStepStore::countWrongCode(const QString& token)
{
  // A token with no row updates nothing.
  context_.db.run(QStringLiteral("UPDATE pending_second_steps SET attempts = attempts + 1 WHERE token_hash = ?"),
                  {crypto::digest(token)});
}

void SecondStepStore::close(const QString& token)
{
  context_.db.run(QStringLiteral("DELETE FROM pending_second_steps WHERE token_hash = ?"), {crypto::digest(token)});
}

bool SecondStepStore::claimStep(const QString& userId, qint64 step)
{
  // Writes only when the new step is greater than the stored one. With last_step 100, step 100
  // changes no row and returns false, step 101 returns true and is stored; an account's first
  // claim inserts and succeeds. Two requests with the same step cannot both change the row.
  QSqlQuery claimed = context_.db.run(QStringLiteral("INSERT INTO totp_steps (user_id, last_step) VALUES (?, ?) "
                                                     "ON CONFLICT (user_id) DO UPDATE SET last_step = excluded.last_step "
                                                     "WHERE totp_steps.last_step < excluded.last_step"),
                                      {userId, step});
  return claimed.numRowsAffected() > 0;
}

bool SecondStepStore::useRecoveryCode(const QString& userId, const QString& code)
{
  // Deleting the row is both the check and the use, so a second try with the same code finds
  // nothing; upper-casing matches the upper-case form enable digested.
  QSqlQuery used = context_.db.run(QStringLiteral("DELETE FROM recovery_codes WHERE user_id = ? AND code_hash = ?"),
                                   {userId, crypto::digest(code.toUpper())});
  return used.numRowsAffected() > 0;
}

SecondStepSetup SecondStepStore::enable(const Account& account)
{
  SecondStepSetup setup;
  // 20 random bytes are 160 bits, which base32 writes as 32 characters.
  setup.secret = totp::base32Encode(crypto::randomBytes(20));
  setup.uri = totp::otpauthUri(account.email, setup.secret);
  // Old recovery codes are deleted in the same transaction that stores the new key, so either both
  // change or neither does.
  context_.db.transaction([&] {
    context_.db.run(QStringLiteral("UPDATE users SET mfa_secret = ? WHERE id = ?"), {setup.secret, account.id});
    context_.db.run(QStringLiteral("DELETE FROM recovery_codes WHERE user_id = ?"), {account.id});
    for (int i = 0; i < recoveryCodeCount; ++i) {
      const QString code = crypto::randomHex(5).toUpper();
      // The plain codes exist only in the returned setup; the table holds their digests.
      setup.recoveryCodes << code;
      context_.db.run(QStringLiteral("INSERT INTO recovery_codes (user_id, code_hash) VALUES (?, ?)"),
                      {account.id, crypto::digest(code)});
    }
  });
  return setup;
}

void SecondStepStore::purgeExpired()
{
  // Only pending sign-ins are purged; claimed steps and recovery codes stay.
  context_.db.run(QStringLiteral("DELETE FROM pending_second_steps WHERE expires_at < ?"), {context_.nowSeconds()});
}

}  // namespace orvane::server
