/*
 * Integration tests for the account routes: sign-up and its validation errors, sign-in and its
 * lock, sessions and logout, password change and reset, and account deletion. Invalid sign-up
 * bodies run as a parameterized suite, one instance per InvalidSignUp, named after its name field.
 * The other tests are plain tests on the shared ServerSuite server. Accounts come from newAccount,
 * and signIn returns an empty token when the server refuses.
 */
#include "server_fixture.h"

#include "support/server_log.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>

using namespace orvane;
using namespace orvane::testing;

namespace {

using Accounts = ServerSuite;

// One invalid sign-up case: a suffix for the test name, the body to send, the field the first
// error must name, and that error's message.
struct InvalidSignUp {
  const char* name;
  QJsonObject body;
  QString field;
  QString message;
};

class SignUpValidation : public ServerSuite, public ::testing::WithParamInterface<InvalidSignUp> {};

TEST_P(SignUpValidation, AnswersInTheListFormOfDetail)
{
  const ProbeReply reply = http().postJson(QStringLiteral("/auth/signup"), GetParam().body);
  EXPECT_EQ(reply.status, 422);
  // Takes the first entry of the detail list; its loc array ends with the offending field's name.
  const QJsonObject first = reply.json().value(QStringLiteral("detail")).toArray().first().toObject();
  EXPECT_EQ(first.value(QStringLiteral("loc")).toArray().last().toString(), GetParam().field);
  EXPECT_EQ(first.value(QStringLiteral("msg")).toString(), GetParam().message);
}

QJsonObject signUpBody(const QString& name, const QString& email, const QString& password)
{
  return {{QStringLiteral("name"), name}, {QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
}

// Each instance is named after its case's name field, so these names must stay unique and use only
// letters, digits and underscores. The over-72-bytes case uses 37 é characters: enough for the
// eight-character minimum, but 74 bytes in UTF-8 at two bytes each. MissingField sends only a
// name, and the first error it gets names email.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SignUpValidation,
    ::testing::Values(
        InvalidSignUp{"BlankName", signUpBody(QStringLiteral("  "), QStringLiteral("a@b.test"), QStringLiteral("long enough")),
                      QStringLiteral("name"), QStringLiteral("Value error, must not be empty")},
        InvalidSignUp{"BadEmail", signUpBody(QStringLiteral("A"), QStringLiteral("not-an-email"), QStringLiteral("long enough")),
                      QStringLiteral("email"), QStringLiteral("Value error, Invalid email")},
        InvalidSignUp{"ShortPassword", signUpBody(QStringLiteral("A"), QStringLiteral("a@b.test"), QStringLiteral("seven77")),
                      QStringLiteral("password"), QStringLiteral("Value error, Password must be at least 8 characters")},
        InvalidSignUp{"PasswordOver72Bytes", signUpBody(QStringLiteral("A"), QStringLiteral("a@b.test"), QString(37, QChar(0xE9))),
                      QStringLiteral("password"),
                      QStringLiteral("Value error, Password is too long (at most 72 bytes; accented letters count extra)")},
        InvalidSignUp{"MissingField", QJsonObject{{QStringLiteral("name"), QStringLiteral("A")}}, QStringLiteral("email"),
                      QStringLiteral("Field required")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Accounts, SignUpSignInAndTheCurrentUser)
{
  const Account account = newAccount();
  // 256 bits are 32 bytes, and unpadded base64 needs ceil(256 / 6) = 43 characters for them.
  EXPECT_EQ(account.token.size(), 43) << "256 random bits in URL-safe base64";
  const ProbeReply me = http().get(QStringLiteral("/auth"), account.token);
  EXPECT_EQ(me.status, 200);
  // The current user is exactly id, name and email; newAccount signs up under the name Listener.
  EXPECT_EQ(me.json(), (QJsonObject{{QStringLiteral("id"), account.id},
                                    {QStringLiteral("name"), QStringLiteral("Listener")},
                                    {QStringLiteral("email"), account.email}}));

  // Signing up again with the email upper-cased is refused, so emails are compared without regard
  // to case.
  const ProbeReply again = http().postJson(QStringLiteral("/auth/signup"),
                                           signUpBody(QStringLiteral("B"), account.email.toUpper(), QStringLiteral("long enough")));
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.detail(), QStringLiteral("Email already registered"));
}

TEST_F(Accounts, WrongPasswordsAreRefusedAndTooManyLockTheAccount)
{
  const Account account = newAccount();
  const QJsonObject wrong{{QStringLiteral("email"), account.email}, {QStringLiteral("password"), QStringLiteral("wrong one")}};
  // Each of five wrong passwords gets the same 401 detail.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    const ProbeReply reply = http().postJson(QStringLiteral("/auth/login"), wrong);
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.detail(), QStringLiteral("Wrong email or password"));
  }
  // signIn gives an empty token once the account is locked.
  EXPECT_EQ(signIn(account.email, account.password), QString()) << "locked even with the right password";
  advanceServerClock(15 * 60 + 1);
  EXPECT_FALSE(signIn(account.email, account.password).isEmpty());

  // An unknown email gets the same detail as a wrong password, so the answer does not show which
  // emails have accounts.
  const ProbeReply unknown = http().postJson(QStringLiteral("/auth/login"),
                                             {{QStringLiteral("email"), QStringLiteral("nobody@example.test")},
                                              {QStringLiteral("password"), QStringLiteral("whatever1")}});
  EXPECT_EQ(unknown.detail(), QStringLiteral("Wrong email or password"));
}

TEST_F(Accounts, RequestsWithoutAValidSessionAre401)
{
  EXPECT_EQ(http().get(QStringLiteral("/auth")).status, 401);
  EXPECT_EQ(http().get(QStringLiteral("/auth"), QStringLiteral("made-up-token")).status, 401);
  // Other routes need a session too, and a made-up token is refused like a missing one.
  EXPECT_EQ(http().get(QStringLiteral("/song/list")).status, 401);
  EXPECT_EQ(http().get(QStringLiteral("/playlists"), QStringLiteral("x")).status, 401);
}

TEST_F(Accounts, LogoutRevokesTheToken)
{
  const Account account = newAccount();
  EXPECT_EQ(http().send("POST", QStringLiteral("/auth/logout"), {}, account.token).status, 204);
  EXPECT_EQ(http().get(QStringLiteral("/auth"), account.token).status, 401);
}

TEST_F(Accounts, ChangingThePasswordEndsTheOtherSessionsOnly)
{
  const Account account = newAccount();
  // A second session, standing for another device.
  const QString otherDevice = signIn(account.email, account.password);
  const ProbeReply wrong = http().postJson(QStringLiteral("/auth/change-password"),
                                           {{QStringLiteral("current_password"), QStringLiteral("not it at all")},
                                            {QStringLiteral("new_password"), QStringLiteral("brand new pw")}},
                                           account.token);
  EXPECT_EQ(wrong.status, 403) << "a wrong password must not look like an ended session";

  const ProbeReply changed = http().postJson(QStringLiteral("/auth/change-password"),
                                             {{QStringLiteral("current_password"), account.password},
                                              {QStringLiteral("new_password"), QStringLiteral("brand new pw")}},
                                             account.token);
  EXPECT_EQ(changed.status, 204);
  // Only the session that made the change survives; the other device's token has ended.
  EXPECT_EQ(http().get(QStringLiteral("/auth"), account.token).status, 200);
  EXPECT_EQ(http().get(QStringLiteral("/auth"), otherDevice).status, 401);
  EXPECT_FALSE(signIn(account.email, QStringLiteral("brand new pw")).isEmpty());
}

TEST_F(Accounts, ForgottenPasswordIsResetWithTheCodeFromTheLog)
{
  ServerLog log;
  const Account account = newAccount();
  const QJsonObject forgot{{QStringLiteral("email"), account.email}};
  EXPECT_EQ(http().postJson(QStringLiteral("/auth/forgot-password"), forgot).status, 202);
  EXPECT_EQ(http().postJson(QStringLiteral("/auth/forgot-password"), {{QStringLiteral("email"), QStringLiteral("nobody@x.test")}}).status,
            202) << "the same answer whether or not the account exists";
  const QString code = ServerLog::resetCodeFor(account.email);
  ASSERT_EQ(code.size(), 12) << "ten characters in groups";

  auto reset = [&](const QString& withCode) {
    return http().postJson(QStringLiteral("/auth/reset-password"), {{QStringLiteral("email"), account.email},
                                                                    {QStringLiteral("code"), withCode},
                                                                    {QStringLiteral("new_password"), QStringLiteral("after reset")}});
  };
  // Picks a guess that differs from the real code; a wrong code gets the generic
  // invalid-or-expired detail.
  EXPECT_EQ(reset(code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000")).detail(),
            QStringLiteral("Invalid or expired code"));
  EXPECT_EQ(reset(code).status, 204);
  EXPECT_EQ(http().get(QStringLiteral("/auth"), account.token).status, 401) << "a reset ends every session";
  EXPECT_FALSE(signIn(account.email, QStringLiteral("after reset")).isEmpty());
  EXPECT_EQ(reset(code).status, 400) << "a code works once";
}

TEST_F(Accounts, ResetCodesExpireAfterFifteenMinutes)
{
  ServerLog log;
  const Account account = newAccount();
  http().postJson(QStringLiteral("/auth/forgot-password"), {{QStringLiteral("email"), account.email}});
  // Fifteen minutes and a second after the request, the logged code is refused.
  advanceServerClock(15 * 60 + 1);
  const ProbeReply late = http().postJson(QStringLiteral("/auth/reset-password"),
                                          {{QStringLiteral("email"), account.email},
                                           {QStringLiteral("code"), ServerLog::resetCodeFor(account.email)},
                                           {QStringLiteral("new_password"), QStringLiteral("too late now")}});
  EXPECT_EQ(late.status, 400);
}

TEST_F(Accounts, DeletingTheAccountNeedsThePasswordAndTakesItsSongsAlong)
{
  const Account account = newAccount();
  // Gives the account one song, which must disappear with the account.
  songOf(account, QStringLiteral("Doomed"));

  const auto remove = [&](const QString& password) {
    return http().send("DELETE", QStringLiteral("/auth/account"),
                       QJsonDocument(QJsonObject{{QStringLiteral("password"), password}}).toJson(), account.token);
  };
  // A wrong password is 403 and deletes nothing, since the next call still succeeds with the right
  // one.
  EXPECT_EQ(remove(QStringLiteral("not my password")).status, 403);
  EXPECT_EQ(remove(account.password).status, 204);
  EXPECT_EQ(http().get(QStringLiteral("/auth"), account.token).status, 401);
  // Searches with the demo account's token, because the deleted account's token is no longer
  // valid.
  const ProbeReply songs = http().get(QStringLiteral("/song/list?q=Doomed"), demoToken());
  EXPECT_TRUE(songs.json().value(QStringLiteral("items")).toArray().isEmpty());
  EXPECT_TRUE(QDir(app().context().mediaFolder(QStringLiteral("audio"))).entryList({QStringLiteral("*.ogg")}).size() == 8);
}

}  // namespace
