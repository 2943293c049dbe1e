/*
 * Reads and writes the users table and the sign-up attempt log through the server context's
 * database and clock. Email lookups compare lower(email) on both sides, so addresses match without
 * regard to case. Sign-up attempts are counted over a sliding window of one hour. purgeExpired
 * removes exactly the rows that have fallen out of that window.
 */
#include "account_store.h"

#include "security/crypto.h"
#include "storage/store_errors.h"

#include <QSqlQuery>

namespace orvane::server {

namespace {

// The sign-up window in seconds, used both by the count and by the purge, so the two always agree
// on where the hour ends.
constexpr qint64 signUpWindowSeconds = 60 * 60;

}  // namespace

bool AccountStore::emailTaken(const QString& email) const
{
  // scalar gives an invalid QVariant when no row matches, so isValid() means some account already
  // has the address.
  return context_.db.scalar(QStringLiteral("SELECT 1 FROM users WHERE lower(email) = lower(?)"), {email}).isValid();
}

QString AccountStore::create(const QString& name, const QString& email, const QString& passwordHash)
{
  // The id is random, not sequential, and it is returned so the caller can read the new account
  // back.
  const QString id = crypto::randomHex(16);
  context_.db.run(QStringLiteral("INSERT INTO users (id, name, email, password_hash, created_at) VALUES (?, ?, ?, ?, ?)"),
                  {id, name, email, passwordHash, context_.nowIso()});
  return id;
}

Account AccountStore::find(const QString& userId) const
{
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT id, name, email FROM users WHERE id = ?"), {userId});
  if (!row.next())
    throw NotFound(QStringLiteral("Account not found"));
  return {row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
}

std::optional<Account> AccountStore::findByEmail(const QString& email) const
{
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT id, name, email FROM users WHERE lower(email) = lower(?)"), {email});
  if (!row.next())
    return std::nullopt;
  return Account{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
}

std::optional<StoredCredentials> AccountStore::credentialsFor(const QString& email) const
{
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT id, password_hash FROM users WHERE lower(email) = lower(?)"), {email});
  if (!row.next())
    return std::nullopt;
  return StoredCredentials{row.value(0).toString(), row.value(1).toString()};
}

QString AccountStore::passwordHashOf(const QString& userId) const
{
  // An unknown id gives an empty string, because the invalid QVariant converts to an empty
  // QString.
  return context_.db.scalar(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"), {userId}).toString();
}

void AccountStore::setPasswordHash(const QString& userId, const QString& passwordHash)
{
  context_.db.run(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"), {passwordHash, userId});
}

QString AccountStore::secondStepSecretOf(const QString& userId) const
{
  // A NULL mfa_secret converts to an empty string, and that empty string is what marks the second
  // step as off.
  return context_.db.scalar(QStringLiteral("SELECT mfa_secret FROM users WHERE id = ?"), {userId}).toString();
}

int AccountStore::recordSignUpAttempt(const QString& source)
{
  const qint64 now = context_.nowSeconds();
  // The insert comes before the count, so requests arriving side by side each see the others. The
  // count uses a strict '>' against now minus 3600: at now = 10000 a row from 6400 is left out,
  // while one from 6401 counts.
  context_.db.run(QStringLiteral("INSERT INTO sign_up_attempts (source, attempted_at) VALUES (?, ?)"), {source, now});
  return context_.db
      .scalar(QStringLiteral("SELECT COUNT(*) FROM sign_up_attempts WHERE source = ? AND attempted_at > ?"),
              {source, now - signUpWindowSeconds})
      .toInt();
}

void AccountStore::purgeExpired()
{
  // This uses '<=' at the same cutoff, so it removes only rows the count already leaves out.
  context_.db.run(QStringLiteral("DELETE FROM sign_up_attempts WHERE attempted_at <= ?"),
                  {context_.nowSeconds() - signUpWindowSeconds});
}

void AccountStore::remove(const QString& userId)
{
  context_.db.run(QStringLiteral("DELETE FROM users WHERE id = ?"), {userId});
}

}  // namespace orvane::server
