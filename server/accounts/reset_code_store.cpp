/*
 * Keeps password reset codes and the requests for them in the database. issue replaces an
 * account's code with a fresh random one, stored only as its digest, and countGuess raises the
 * guess count of the code held by an address's account and returns the row for the caller to
 * judge. digestOf brings a typed code to that same digest form. Requests are counted per digest of
 * the lower-cased address within requestWindowSeconds, and purgeExpired drops codes past expiry
 * and requests outside that window.
 */
#include "reset_code_store.h"

#include "security/crypto.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace orvane::server {

namespace {

// Requests are counted by a digest of the address, so the table holds no addresses.
QString requestKey(const QString& email) { return crypto::digest(email.toLower()); }

// No 0/O, 1/I/L: a code read from a phone and typed elsewhere survives the reading.
constexpr QLatin1StringView codeAlphabet("23456789ABCDEFGHJKMNPQRSTUVWXYZ");
constexpr int codeLength = 10;

}  // namespace

int ResetCodeStore::recentRequests(const QString& email) const
{
  // Counts only requests strictly newer than now minus the window, matching purgeExpired, which
  // deletes those at or before that edge.
  return context_.db
      .scalar(QStringLiteral("SELECT COUNT(*) FROM reset_requests WHERE email_digest = ? AND requested_at > ?"),
              {requestKey(email), context_.nowSeconds() - requestWindowSeconds})
      .toInt();
}

void ResetCodeStore::recordRequest(const QString& email)
{
  context_.db.run(QStringLiteral("INSERT INTO reset_requests (email_digest, requested_at) VALUES (?, ?)"),
                  {requestKey(email), context_.nowSeconds()});
}

QString ResetCodeStore::digestOf(const QString& typedCode)
{
  // Upper-casing and stripping dashes and blanks turns "k7qf-9xmd 2r" into "K7QF9XMD2R", the
  // ungrouped form that issue digested.
  QString plain = typedCode.toUpper();
  plain.remove(u'-');
  static const QRegularExpression blanks(QStringLiteral("\\s"));
  plain.remove(blanks);
  return crypto::digest(plain);
}

QString ResetCodeStore::issue(const QString& userId)
{
  const QString code = crypto::randomCharacters(codeAlphabet, codeLength);
  // The upsert replaces any earlier code and sets attempts back to zero, so a new code's guesses
  // are counted from the start.
  context_.db.run(QStringLiteral("INSERT INTO reset_codes (user_id, code_hash, expires_at, attempts) VALUES (?, ?, ?, 0) "
                                 "ON CONFLICT (user_id) DO UPDATE SET code_hash = excluded.code_hash, "
                                 "expires_at = excluded.expires_at, attempts = 0"),
                  {userId, crypto::digest(code), context_.nowSeconds() + codeSeconds});
  // Groups the ten characters 4-4-2; mid(8) takes the last two.
  return code.left(4) + u'-' + code.mid(4, 4) + u'-' + code.mid(8);
}

std::optional<ResetCode> ResetCodeStore::countGuess(const QString& email)
{
  // The increment and the read are one statement, so two guesses sent together each get their own
  // count. An address with no account, or an account without a code, updates nothing and yields
  // nullopt.
  QSqlQuery row = context_.db.run(
      QStringLiteral("UPDATE reset_codes SET attempts = attempts + 1 "
                     "WHERE user_id = (SELECT id FROM users WHERE lower(email) = lower(?)) "
                     "RETURNING user_id, code_hash, expires_at, attempts"),
      {email});
  if (!row.next())
    return std::nullopt;
  return ResetCode{row.value(0).toString(), row.value(1).toString(), row.value(2).toLongLong(), row.value(3).toInt()};
}

void ResetCodeStore::discard(const QString& userId)
{
  context_.db.run(QStringLiteral("DELETE FROM reset_codes WHERE user_id = ?"), {userId});
}

void ResetCodeStore::purgeExpired()
{
  const qint64 now = context_.nowSeconds();
  // Expiry is not checked in countGuess, so a code past expires_at is still returned until this
  // runs.
  context_.db.run(QStringLiteral("DELETE FROM reset_codes WHERE expires_at < ?"), {now});
  context_.db.run(QStringLiteral("DELETE FROM reset_requests WHERE requested_at <= ?"), {now - requestWindowSeconds});
}

}  // namespace orvane::server
