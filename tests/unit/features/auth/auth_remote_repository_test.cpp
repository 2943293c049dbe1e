/*
 * Checks the sign-in repository's HTTP contract against a scripted peer. A parameterized table
 * pins each operation's method, path, body, headers and accepted success status. Further tests
 * cover how sign-in replies map to a user, a second-step failure or a plain failure, how a timeout
 * is worded, and that logout completes whatever happens. Time comes from VirtualClock, which a
 * test advances by hand to force the request time limit.
 */
#include "features/auth/repositories/auth_remote_repository.h"

#include "core/constants/dot_env.h"

#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/scripted_http_peer.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

struct AuthApi : ::testing::Test {
  ScriptedHttpPeer peer;
  VirtualClock clock;
  // Built after peer and clock; the peer's address reaches it through DotEnv in SetUp.
  AuthRemoteRepository repository{clock};

  void SetUp() override { DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + peer.baseUrl()); }
  void TearDown() override { DotEnv::reset(); }
};

// What each operation must put on the wire.
struct WireCase {
  const char* name;
  std::function<QCoro::Task<bool>(AuthRemoteRepository&)> call;  // true when the outcome was a success
  ScriptedReply reply;
  QByteArray method;
  QString path;
  QByteArray body;
  // An empty value here expects an empty authorization header, for operations sent without a
  // session.
  QByteArray authorization;
  QByteArray contentType;
};

// Reduces an Outcome of any result type to its success flag, so that operations returning
// different types fit the single std::function in WireCase.
template <class T>
QCoro::Task<bool> succeeded(QCoro::Task<Outcome<T>> task)
{
  const auto outcome = co_await std::move(task);
  co_return outcome.isSuccess();
}

// Joins the fixture with the parameter interface, so each row runs with a fresh peer, clock and
// repository.
class AuthWire : public AuthApi, public ::testing::WithParamInterface<WireCase> {};

TEST_P(AuthWire, SendsTheOperationsRequestAndKnowsItsSuccessStatus)
{
  const WireCase& c = GetParam();
  peer.script(c.reply);
  // The scripted status has to count as success for that operation, which is how the table fixes
  // each operation's success code: 200, 201, 202 or 204.
  EXPECT_TRUE(finished(c.call(repository)));
  // Exactly one request per operation, with no retry or extra call.
  ASSERT_EQ(peer.requests().size(), 1);
  const RecordedRequest& seen = peer.requests().first();
  EXPECT_EQ(seen.method, c.method);
  EXPECT_EQ(seen.path, c.path);
  EXPECT_EQ(seen.body, c.body);
  EXPECT_EQ(seen.header("authorization"), c.authorization);
  EXPECT_EQ(seen.header("content-type"), c.contentType);
}

const QByteArray signedIn = R"({"user":{"id":"u1","name":"Ada","email":"ada@example.test"},"token":"tk"})";
const QByteArray json = "application/json";

// The rows fix details such as these: login sends email and password with their spaces; the second
// step trims only its code and puts mfa_token first; the current-user GET has no body yet still
// declares JSON; reset sends email, code and new_password in that order.
INSTANTIATE_TEST_SUITE_P(
    Operations, AuthWire,
    ::testing::Values(
        WireCase{"Login", [](auto& r) { return succeeded(r.login(QStringLiteral(" ada@example.test "), QStringLiteral(" pw "))); },
                 ScriptedReply::json(200, signedIn), "POST", QStringLiteral("/auth/login"),
                 R"({"email":" ada@example.test ","password":" pw "})", {}, json},
        WireCase{"SecondStepCodeIsTrimmed",
                 [](auto& r) { return succeeded(r.loginSecondStep(QStringLiteral(" 123456 "), QStringLiteral("m1"))); },
                 ScriptedReply::json(200, signedIn), "POST", QStringLiteral("/auth/login/mfa"),
                 R"({"mfa_token":"m1","code":"123456"})", {}, json},
        WireCase{"SignUp",
                 [](auto& r) { return succeeded(r.signUp(QStringLiteral("Ada"), QStringLiteral("a@x.test"), QStringLiteral("pw"))); },
                 ScriptedReply::json(201, R"({"id":"u1","name":"Ada","email":"a@x.test"})"), "POST",
                 QStringLiteral("/auth/signup"), R"({"name":"Ada","email":"a@x.test","password":"pw"})", {}, json},
        WireCase{"CurrentUser", [](auto& r) { return succeeded(r.getCurrentUserData(QStringLiteral("tk"))); },
                 ScriptedReply::json(200, R"({"id":"u1","name":"Ada","email":"a@x.test"})"), "GET",
                 QStringLiteral("/auth"), {}, "Bearer tk", json},
        WireCase{"ForgotPassword", [](auto& r) { return succeeded(r.forgotPassword(QStringLiteral("a@x.test"))); },
                 ScriptedReply::empty(202), "POST", QStringLiteral("/auth/forgot-password"),
                 R"({"email":"a@x.test"})", {}, json},
        WireCase{"ResetPassword",
                 [](auto& r) { return succeeded(r.resetPassword(QStringLiteral("c1"), QStringLiteral("a@x.test"), QStringLiteral("new pw"))); },
                 ScriptedReply::empty(204), "POST", QStringLiteral("/auth/reset-password"),
                 R"({"email":"a@x.test","code":"c1","new_password":"new pw"})", {}, json},
        WireCase{"ChangePassword",
                 [](auto& r) { return succeeded(r.changePassword(QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("tk"))); },
                 ScriptedReply::empty(204), "POST", QStringLiteral("/auth/change-password"),
                 R"({"current_password":"old","new_password":"new"})", "Bearer tk", json},
        WireCase{"DeleteAccount",
                 [](auto& r) { return succeeded(r.deleteAccount(QStringLiteral("pw"), QStringLiteral("tk"))); },
                 ScriptedReply::empty(204), "DELETE", QStringLiteral("/auth/account"), R"({"password":"pw"})",
                 "Bearer tk", json}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthApi, SignInRepliesBecomeUserSecondStepOrFailure)
{
  // A top-level token wins over the user's own, so the result carries tk.
  peer.script(ScriptedReply::json(200, signedIn));
  EXPECT_EQ(finished(repository.login({}, {})).value(),
            (UserModel{QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.test"), QStringLiteral("tk")}));

  peer.script(ScriptedReply::json(200, R"({"user":{"id":"u1","token":"inner"}})"));
  EXPECT_EQ(finished(repository.login({}, {})).value().token, QStringLiteral("inner"))
      << "without a top-level token the user's own stays";

  // A 202 with mfa_token is a failure that carries the token for the second step, not a signed-in
  // user.
  peer.script(ScriptedReply::json(202, R"({"mfa_token":"m1"})"));
  const AppFailure second = *finished(repository.login({}, {})).failure();
  EXPECT_EQ(second.mfaToken, QStringLiteral("m1"));
  EXPECT_EQ(second.message, QStringLiteral("Enter the code from your authenticator app."));

  // A 202 without mfa_token is an ordinary failure, for which isMfaRequired is false.
  peer.script(ScriptedReply::json(202, R"({})"));
  const AppFailure noToken = *finished(repository.login({}, {})).failure();
  EXPECT_FALSE(noToken.isMfaRequired());
  EXPECT_EQ(noToken.message, QStringLiteral("Unexpected reply from the server: the second sign-in step has no token."));

  // A 401 keeps the server's detail as the message and sets unauthorized.
  peer.script(ScriptedReply::json(401, R"({"detail":"Wrong email or password"})"));
  const AppFailure refused = *finished(repository.login({}, {})).failure();
  EXPECT_EQ(refused.message, QStringLiteral("Wrong email or password"));
  EXPECT_TRUE(refused.unauthorized);
}

TEST_F(AuthApi, UnreachableServerIsWordedWithoutTheAddress)
{
  // neverAnswer leaves the request open, so only the time limit can end it.
  peer.script(ScriptedReply::neverAnswer());
  // start begins the task without waiting, so the test can move the clock while the task is
  // pending.
  auto pending = start(repository.forgotPassword(QStringLiteral("a@x.test")));
  // Waiting for the request to arrive first makes sure the time limit is counted against a request
  // that was actually sent.
  ASSERT_TRUE(runUntil([&] { return peer.requests().size() == 1; }));
  // Advancing by exactly requestTimeLimit is enough to end the wait.
  clock.advance(ApiClient::requestTimeLimit);
  ASSERT_TRUE(pending.finish());
  EXPECT_EQ(pending.value().failure()->message, QStringLiteral("Cannot reach the server. Check your connection and try again."));
}

TEST_F(AuthApi, LogoutSendsOnlyTheTokenAndNeverFails)
{
  // Even a 500 reply must not turn logout into a failure; the call just completes.
  peer.script(ScriptedReply::json(500, "oops"));
  finished(repository.logout(QStringLiteral("tk")));
  const RecordedRequest& seen = peer.requests().first();
  EXPECT_EQ(seen.path, QStringLiteral("/auth/logout"));
  EXPECT_EQ(seen.header("authorization"), "Bearer tk");
  // Logout sends no body, and so declares no content type, unlike the operations in the table.
  EXPECT_FALSE(seen.hasHeader("content-type"));
  EXPECT_TRUE(seen.body.isEmpty());

  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=http://127.0.0.1:1"));
  finished(repository.logout(QStringLiteral("tk")));  // unreachable: returns all the same
}

}  // namespace
