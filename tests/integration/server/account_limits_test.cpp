#include "server_fixture.h"

#include "support/server_log.h"

#include <QSqlQuery>

using namespace orvane;
using namespace orvane::testing;

namespace {

using AccountLimits = ServerSuite;

ProbeReply askForResetCode(HttpProbe& http, const QString& email)
{
  return http.postJson(QStringLiteral("/auth/forgot-password"), {{QStringLiteral("email"), email}});
}

TEST_F(AccountLimits, ResetCodesAreRationedPerAddressAndHourWhetherOrNotTheAccountExists)
{
  ServerLog log;
  const Account account = newAccount();
  for (const QString& email : {account.email, QStringLiteral("nobody-here@example.test")}) {
    for (int request = 1; request <= 3; ++request)
      EXPECT_EQ(askForResetCode(http(), email).status, 202) << qPrintable(email) << " request " << request;
    const ProbeReply refused = askForResetCode(http(), email);
    EXPECT_EQ(refused.status, 429) << qPrintable(email);
    EXPECT_EQ(refused.detail(), QStringLiteral("Too many reset codes were asked for. Try again in an hour."));
  }
  advanceServerClock(60 * 60 + 1);
  EXPECT_EQ(askForResetCode(http(), account.email).status, 202) << "an hour later the address may ask again";
}

TEST_F(AccountLimits, FiveWrongGuessesUseUpAResetCode)
{
  ServerLog log;
  const Account account = newAccount();
  askForResetCode(http(), account.email);
  const QString code = ServerLog::resetCodeFor(account.email);
  const QString wrong = code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
  auto reset = [&](const QString& withCode) {
    return http().postJson(QStringLiteral("/auth/reset-password"), {{QStringLiteral("email"), account.email},
                                                                    {QStringLiteral("code"), withCode},
                                                                    {QStringLiteral("new_password"), QStringLiteral("after reset")}});
  };
  for (int guess = 0; guess < 5; ++guess)
    EXPECT_EQ(reset(wrong).status, 400);
  EXPECT_EQ(reset(code).status, 400) << "the right code no longer works";
}

TEST_F(AccountLimits, SessionsEndAfterThirtyDaysWithoutUseAndArePurged)
{
  const Account account = newAccount();
  const qint64 day = 24 * 60 * 60;
  advanceServerClock(29 * day);
  EXPECT_EQ(http().get(QStringLiteral("/auth"), account.token).status, 200);
  advanceServerClock(29 * day);
  EXPECT_EQ(http().get(QStringLiteral("/auth"), account.token).status, 200) << "each use keeps the session";

  const QString idle = signIn(account.email, account.password);
  advanceServerClock(30 * day + 1);
  app().accounts().purgeExpired();
  const QVariant kept = app().context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE user_id = ?"), {account.id});
  EXPECT_EQ(kept.toInt(), 0) << "both sessions are gone from the database";
  EXPECT_EQ(http().get(QStringLiteral("/auth"), idle).status, 401);
}

TEST_F(AccountLimits, ExpiredSecondStepsAndResetCodesArePurged)
{
  ServerLog log;
  const Account account = newAccount();
  askForResetCode(http(), account.email);
  advanceServerClock(60 * 60 + 1);
  app().accounts().purgeExpired();
  for (const char* table : {"reset_codes", "pending_second_steps", "reset_requests"}) {
    const QVariant left = app().context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    EXPECT_EQ(left.toInt(), 0) << table;
  }
}

TEST_F(AccountLimits, BodiesOverOneMebibyteAreRefused)
{
  const QByteArray huge = "{\"email\":\"" + QByteArray(1024 * 1024, 'a') + "\",\"password\":\"x\"}";
  const ProbeReply reply = http().send("POST", QStringLiteral("/auth/login"), huge, {},
                                       {{"Content-Type", "application/json"}});
  EXPECT_EQ(reply.status, 413);
  EXPECT_EQ(reply.detail(), QStringLiteral("The request body is too large (at most 1 MiB)"));
}

}  // namespace
