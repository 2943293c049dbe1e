#include "server_fixture.h"

#include "security/totp.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

struct SecondStep : ServerSuite {
  Account account = newAccount();
  server::AccountsApi::SecondStepSetup setup = app().accounts().enableSecondStep(account.email);

  QString pendingToken()
  {
    const ProbeReply reply = http().postJson(QStringLiteral("/auth/login"), {{QStringLiteral("email"), account.email},
                                                                             {QStringLiteral("password"), account.password}});
    EXPECT_EQ(reply.status, 202);
    EXPECT_FALSE(reply.json().contains(QStringLiteral("token")));
    return reply.json().value(QStringLiteral("mfa_token")).toString();
  }

  ProbeReply verify(const QString& pending, const QString& code)
  {
    return http().postJson(QStringLiteral("/auth/login/mfa"), {{QStringLiteral("mfa_token"), pending}, {QStringLiteral("code"), code}});
  }

  QString codeAt(qint64 offsetSeconds)
  {
    return server::totp::codeAt(server::totp::base32Decode(setup.secret), app().context().nowSeconds() + offsetSeconds);
  }
};

TEST_F(SecondStep, AuthenticatorCodesOfThisAndTheNeighbouringStepsAreAccepted)
{
  for (const qint64 offset : {-30, 0, 30}) {
    // The sign-in first: its password hashing can take seconds, long enough to reach the next
    // step if the code were taken before it.
    const QString pending = pendingToken();
    const ProbeReply reply = verify(pending, codeAt(offset));
    EXPECT_EQ(reply.status, 200) << "offset " << offset;
    EXPECT_EQ(reply.json().value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(), account.email);
  }
  const QString pending = pendingToken();
  EXPECT_EQ(verify(pending, codeAt(120)).detail(), QStringLiteral("Invalid code"));
}

TEST_F(SecondStep, RecoveryCodesWorkOnce)
{
  EXPECT_EQ(verify(pendingToken(), setup.recoveryCodes.first().toLower()).status, 200);
  EXPECT_EQ(verify(pendingToken(), setup.recoveryCodes.first()).status, 400);
}

TEST_F(SecondStep, TooManyWrongCodesEndThePendingSignIn)
{
  const QString pending = pendingToken();
  const QString wrong = codeAt(0) == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
  for (int attempt = 0; attempt < 5; ++attempt)
    EXPECT_EQ(verify(pending, wrong).status, 400);
  EXPECT_EQ(verify(pending, codeAt(0)).status, 429);
  EXPECT_EQ(verify(pending, codeAt(0)).status, 401) << "the pending sign-in is gone";
}

TEST_F(SecondStep, PendingSignInExpires)
{
  const QString pending = pendingToken();
  advanceServerClock(5 * 60 + 1);
  EXPECT_EQ(verify(pending, codeAt(0)).status, 401);
}

TEST(Totp, MatchesTheReferenceVectorsOfRfc6238)
{
  const QByteArray secret = "12345678901234567890";
  // The RFC's eight-digit values, of which the last six digits are the six-digit codes.
  EXPECT_EQ(server::totp::codeAt(secret, 59), QStringLiteral("287082"));
  EXPECT_EQ(server::totp::codeAt(secret, 1111111109), QStringLiteral("081804"));
  EXPECT_EQ(server::totp::codeAt(secret, 2000000000), QStringLiteral("279037"));
  EXPECT_EQ(server::totp::base32Decode(server::totp::base32Encode(secret)), secret);
}

}  // namespace
