/*
 * Integration tests for the limits around password reset codes, session lifetimes, purging and
 * request size, all on one shared ServerSuite server. Two helpers wrap the forgot-password and
 * reset-password requests. Tests that need a code keep a ServerLog alive so that
 * ServerLog::resetCodeFor can read the code the server logged. Some tests read the database
 * through app().context().db, either a stored failure count or the rows left after purgeExpired.
 */
#include "server_fixture.h"

#include "support/server_log.h"

#include <QSqlQuery>

using namespace orvane;
using namespace orvane::testing;

namespace {

using AccountLimits = ServerSuite;

// Asks for a reset code for the given email; the tests expect 202 whether or not an account has
// that email.
ProbeReply askForResetCode(HttpProbe& http, const QString& email)
{
  return http.postJson(QStringLiteral("/auth/forgot-password"), {{QStringLiteral("email"), email}});
}

// Tries a reset with the given code, always setting the new password to the same text.
ProbeReply resetWith(HttpProbe& http, const QString& email, const QString& code)
{
  return http.postJson(QStringLiteral("/auth/reset-password"), {{QStringLiteral("email"), email},
                                                                {QStringLiteral("code"), code},
                                                                {QStringLiteral("new_password"), QStringLiteral("after reset")}});
}

TEST_F(AccountLimits, ResetCodesAreRationedPerAddressAndHourWhetherOrNotTheAccountExists)
{
  ServerLog log;
  const Account account = newAccount();
  // The same three-accepted-then-refused pattern for a real and an unknown email from one source:
  // the ration is kept per email, and an unknown email is rationed like a known one.
  for (const QString& email : {account.email, QStringLiteral("nobody-here@example.test")}) {
    for (int request = 1; request <= 3; ++request)
      EXPECT_EQ(askForResetCode(http(), email).status, 202) << qPrintable(email) << " request " << request;
    const ProbeReply refused = askForResetCode(http(), email);
    EXPECT_EQ(refused.status, 429) << qPrintable(email);
    EXPECT_EQ(refused.detail(), QStringLiteral("Too many reset codes were asked for. Try again in an hour."));
  }
  // One second past the hour, the known email may ask again.
  advanceServerClock(60 * 60 + 1);
  EXPECT_EQ(askForResetCode(http(), account.email).status, 202) << "an hour later the address may ask again";
}

TEST_F(AccountLimits, FiveWrongGuessesUseUpAResetCode)
{
  ServerLog log;
  const Account account = newAccount();
  askForResetCode(http(), account.email);
  const QString code = ServerLog::resetCodeFor(account.email);
  // Five wrong codes against the account's one open code use it up.
  for (int guess = 0; guess < 5; ++guess)
    EXPECT_EQ(resetWith(http(), account.email, QStringLiteral("AAAA-AAAA-AA")).status, 400);
  EXPECT_EQ(resetWith(http(), account.email, code).status, 400) << "the right code no longer works";
}

TEST_F(AccountLimits, ResetCodesAreLongGoToTheStoredAddressAndForgiveCaseBlanksAndDashes)
{
  ServerLog log;
  const Account account = newAccount();
  EXPECT_EQ(askForResetCode(http(), account.email.toUpper()).status, 202);
  // Logged (and mailed) for the address the account has, not the text typed.
  const QString code = ServerLog::resetCodeFor(account.email);
  ASSERT_EQ(code.size(), 12) << qPrintable(code);
  EXPECT_FALSE(ServerLog::contains(account.email.toUpper()));
  // The typed form lower-cases the code, turns each dash into two blanks and pads both ends with a
  // blank, so XXXX-XXXX-XX is sent as " xxxx  xxxx  xx ", and the server still accepts it.
  QString typed = code.toLower();
  typed.replace(u'-', QStringLiteral("  "));
  EXPECT_EQ(resetWith(http(), account.email, u' ' + typed + u' ').status, 204);
}

TEST_F(AccountLimits, TenWrongResetCodesADayRefuseEveryCodeOfTheAccount)
{
  ServerLog log;
  const Account account = newAccount();
  // Two codes with five wrong guesses each: ten wrong reset codes within the day.
  for (int code = 0; code < 2; ++code) {
    askForResetCode(http(), account.email);
    for (int guess = 0; guess < 5; ++guess)
      ASSERT_EQ(resetWith(http(), account.email, QStringLiteral("AAAA-AAAA-AA")).status, 400);
  }
  askForResetCode(http(), account.email);
  // The third code is fresh and right, yet it gets the same detail as a wrong or expired code.
  const ProbeReply refused = resetWith(http(), account.email, ServerLog::resetCodeFor(account.email));
  EXPECT_EQ(refused.status, 400) << "a fresh code, right, and still refused";
  EXPECT_EQ(refused.detail(), QStringLiteral("Invalid or expired code"));
  // The block covers reset codes only; signIn gives an empty string on refusal, so a non-empty
  // token shows that sign-in still works.
  EXPECT_FALSE(signIn(account.email, account.password).isEmpty()) << "the password still works";

  // A day and a second later the wrong codes no longer block, and a new code resets the password.
  advanceServerClock(24 * 60 * 60 + 1);
  askForResetCode(http(), account.email);
  EXPECT_EQ(resetWith(http(), account.email, ServerLog::resetCodeFor(account.email)).status, 204);
}

// Guesses sent side by side are each counted before any is judged: of a crowd at one code, only
// the code's five reach the account's count of wrong codes.
TEST_F(AccountLimits, ResetCodeGuessesSentAtOnceGetNoMoreTries)
{
  ServerLog log;
  const Account account = newAccount();
  askForResetCode(http(), account.email);
  const QByteArray guess = QJsonDocument(QJsonObject{{QStringLiteral("email"), account.email},
                                                     {QStringLiteral("code"), QStringLiteral("AAAA-AAAA-AA")},
                                                     {QStringLiteral("new_password"), QStringLiteral("after reset")}})
                               .toJson();
  // Sixteen concurrent wrong guesses at the one open code; each is refused with 400.
  for (const ProbeReply& reply : http().sendAtOnce(16, "POST", QStringLiteral("/auth/reset-password"), guess))
    EXPECT_EQ(reply.status, 400);
  // Reads the account's failure count in the reset-code scope from the database; with no row, the
  // invalid QVariant converts to 0.
  const QVariant judged = app().context().db.scalar(
      QStringLiteral("SELECT failures FROM sign_in_failures WHERE user_id = ? AND scope = 'reset code'"), {account.id});
  // Only the code's own five guesses may reach that count, although sixteen were sent.
  EXPECT_LE(judged.toInt(), 5);
}

TEST_F(AccountLimits, SessionsEndAfterThirtyDaysWithoutUseAndArePurged)
{
  const Account account = newAccount();
  const qint64 day = 24 * 60 * 60;
  // Twenty-nine idle days are within the thirty-day limit; the use on day 29 renews the session,
  // so after another 29 days (58 in all) it is still valid.
  advanceServerClock(29 * day);
  EXPECT_EQ(http().get(QStringLiteral("/auth"), account.token).status, 200);
  advanceServerClock(29 * day);
  EXPECT_EQ(http().get(QStringLiteral("/auth"), account.token).status, 200) << "each use keeps the session";

  // A second session that is never used.
  const QString idle = signIn(account.email, account.password);
  // Thirty days and a second after each session's last use, both are past the limit; purgeExpired
  // removes them without waiting for a request.
  advanceServerClock(30 * day + 1);
  app().purgeExpired();
  const QVariant kept = app().context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE user_id = ?"), {account.id});
  EXPECT_EQ(kept.toInt(), 0) << "both sessions are gone from the database";
  EXPECT_EQ(http().get(QStringLiteral("/auth"), idle).status, 401);
}

TEST_F(AccountLimits, ExpiredSecondStepsAndResetCodesArePurged)
{
  ServerLog log;
  const Account account = newAccount();
  askForResetCode(http(), account.email);
  // One second past an hour: both the code's fifteen minutes and the hour of the reset-request
  // ration have passed.
  advanceServerClock(60 * 60 + 1);
  app().purgeExpired();
  // Counts every row of each table, not only this account's, so expired rows left by earlier tests
  // on the shared server would fail it too.
  for (const char* table : {"reset_codes", "pending_second_steps", "reset_requests"}) {
    const QVariant left = app().context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    EXPECT_EQ(left.toInt(), 0) << table;
  }
}

TEST_F(AccountLimits, BodiesOverOneMebibyteAreRefused)
{
  // The email value alone is 1024 × 1024 = 1,048,576 bytes, so with the JSON around it the body is
  // just over 1 MiB.
  const QByteArray huge = "{\"email\":\"" + QByteArray(1024 * 1024, 'a') + "\",\"password\":\"x\"}";
  const ProbeReply reply = http().send("POST", QStringLiteral("/auth/login"), huge, {},
                                       {{"Content-Type", "application/json"}});
  EXPECT_EQ(reply.status, 413);
  EXPECT_EQ(reply.detail(), QStringLiteral("The request body is too large (at most 1 MiB)"));
}

}  // namespace
