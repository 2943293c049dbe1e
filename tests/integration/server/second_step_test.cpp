/*
 * Tests the second sign-in step, with authenticator codes and recovery codes, against the shared
 * server of ServerSuite. The SecondStep fixture gives each test a new account with the second step
 * turned on. Its helpers sign in with the password to get a pending token and post that token with
 * a code to the verify route. Codes come from the setup secret at the server's own clock plus an
 * offset, so moving that clock moves the expected codes with it. A plain test checks the code
 * generator against fixed vectors and a base32 round trip.
 */
#include "server_fixture.h"

#include "security/totp.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Members are initialised in declaration order, so the account exists before enableSecondStep uses
// its email; a new account per test keeps used codes and wrong-code counts from leaking between
// tests.
struct SecondStep : ServerSuite {
  Account account = newAccount();
  server::SecondStepSetup setup = app().accounts().enableSecondStep(account.email);

  // The expectations mark the test failed but do not stop it, so a wrong reply still returns
  // whatever mfa_token holds, possibly an empty string.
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

  // nowSeconds includes the fixture's clock offset, so codeAt(0) is the code the server expects
  // now; 30 gives the next step's code and -30 the previous step's.
  QString codeAt(qint64 offsetSeconds)
  {
    return server::totp::codeAt(server::totp::base32Decode(setup.secret), app().context().nowSeconds() + offsetSeconds);
  }
};

TEST_F(SecondStep, AuthenticatorCodesOfThisAndTheNeighbouringStepsAreAccepted)
{
  // The offsets must rise: once a step's code is used, an earlier step's code is refused (see
  // ACodeSignsInOnce), so -30 after 0 would fail.
  for (const qint64 offset : {-30, 0, 30}) {
    // The sign-in first: its password hashing can take seconds, long enough to reach the next
    // step if the code were taken before it.
    const QString pending = pendingToken();
    const ProbeReply reply = verify(pending, codeAt(offset));
    EXPECT_EQ(reply.status, 200) << "offset " << offset;
    EXPECT_EQ(reply.json().value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(), account.email);
  }
  const QString pending = pendingToken();
  // 120 seconds is four steps ahead, past the neighbouring steps the server accepts.
  EXPECT_EQ(verify(pending, codeAt(120)).detail(), QStringLiteral("Invalid code"));
}

TEST_F(SecondStep, RecoveryCodesWorkOnce)
{
  // The lowercase form is accepted, so case is ignored; the original form then gets 400 because
  // the code is used up, not because of its case.
  EXPECT_EQ(verify(pendingToken(), setup.recoveryCodes.first().toLower()).status, 200);
  EXPECT_EQ(verify(pendingToken(), setup.recoveryCodes.first()).status, 400);
}

TEST_F(SecondStep, TooManyWrongCodesEndThePendingSignIn)
{
  const QString pending = pendingToken();
  // A code that differs from the current one: 000000, or 111111 when the real code happens to be
  // 000000.
  const QString wrong = codeAt(0) == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
  for (int attempt = 0; attempt < 5; ++attempt)
    EXPECT_EQ(verify(pending, wrong).status, 400);
  // The sixth try gets 429 even with the right code, and it ends the pending sign-in, so the
  // seventh gets 401.
  EXPECT_EQ(verify(pending, codeAt(0)).status, 429);
  EXPECT_EQ(verify(pending, codeAt(0)).status, 401) << "the pending sign-in is gone";
}

TEST_F(SecondStep, ACodeSignsInOnce)
{
  const QString seen = codeAt(0);
  ASSERT_EQ(verify(pendingToken(), seen).status, 200);
  EXPECT_EQ(verify(pendingToken(), seen).detail(), QStringLiteral("Invalid code")) << "seen over a shoulder, used again";
  EXPECT_EQ(verify(pendingToken(), codeAt(-30)).status, 400) << "nor an earlier step";
  // The next step's code still signs in, being newer than the used one.
  EXPECT_EQ(verify(pendingToken(), codeAt(30)).status, 200);
}

// With the password known, fresh sign-ins must not bring fresh guesses at the six digits.
TEST_F(SecondStep, WrongCodesCountOnTheAccountAcrossSignIns)
{
  const QString wrong = codeAt(0) == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
  // Two pending sign-ins with five wrong codes each, ten on one account; none of them is answered
  // 429 as long as each sign-in stays at five.
  for (int signIn = 0; signIn < 2; ++signIn) {
    const QString pending = pendingToken();
    for (int attempt = 0; attempt < 5; ++attempt)
      ASSERT_EQ(verify(pending, wrong).status, 400) << signIn << ' ' << attempt;
  }
  const ProbeReply locked = http().postJson(QStringLiteral("/auth/login"), {{QStringLiteral("email"), account.email},
                                                                            {QStringLiteral("password"), account.password}});
  EXPECT_EQ(locked.status, 429) << "the account's sign-in is locked, from every source";
  EXPECT_EQ(locked.detail(), QStringLiteral("Too many failed sign-ins. Try again in 15 minutes."));
  // Just past the fifteen minutes named in the message; codeAt follows the moved clock too.
  advanceServerClock(15 * 60 + 1);
  EXPECT_EQ(verify(pendingToken(), codeAt(0)).status, 200);
}

TEST_F(SecondStep, PendingSignInExpires)
{
  const QString pending = pendingToken();
  // Five minutes and one second on the server clock, just past the pending sign-in's lifetime.
  advanceServerClock(5 * 60 + 1);
  EXPECT_EQ(verify(pending, codeAt(0)).status, 401);
}

TEST(Totp, MatchesTheReferenceVectorsOfRfc6238)
{
  // Raw secret bytes, passed to codeAt without base32 decoding.
  const QByteArray secret = "12345678901234567890";
  // The RFC's eight-digit values, of which the last six digits are the six-digit codes.
  EXPECT_EQ(server::totp::codeAt(secret, 59), QStringLiteral("287082"));
  EXPECT_EQ(server::totp::codeAt(secret, 1111111109), QStringLiteral("081804"));
  EXPECT_EQ(server::totp::codeAt(secret, 2000000000), QStringLiteral("279037"));
  EXPECT_EQ(server::totp::base32Decode(server::totp::base32Encode(secret)), secret);
}

}  // namespace
