/*
 * Tests how the signed-in user comes and goes: at start-up, during sign-in and sign-up attempts,
 * on logout and account actions, and when the sign-in screens pick another server. The app runs
 * against scripted HTTP peers, with the key store and preferences held in memory. Each test
 * scripts its replies in the order the app will ask for them before triggering the work. It then
 * reads providers from the container and pumps events with runUntil or finished until the
 * asynchronous step settles. Besides the visible state, the tests check what each peer received
 * and what was stored, so a token is shown never to leave the key store or reach a server that did
 * not issue it.
 */
#include "features/auth/repositories/auth_remote_repository.h"
#include "features/auth/viewmodel/account_actions.h"
#include "features/auth/viewmodel/auth_view_model.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/playlists/viewmodel/playlists.h"

#include "support/account_fixture.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Serves both as the user a confirmed start-up should yield and as the source of the saved token.
// The logout test expects this token, "saved-token", in the Bearer header.
const UserModel ada{QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.test"),
                    QStringLiteral("saved-token")};

struct SignInState : AccountFixture {
  // Expects the provider to have settled already, neither loading nor failed. It flattens the
  // state into one optional, giving nullopt both when there is no value and when the value says
  // signed out.
  std::optional<UserModel> currentUser()
  {
    const auto state = container->read(currentUserProvider);
    EXPECT_TRUE(state.hasData());
    return state.value() ? *state.value() : std::nullopt;
  }

  // The first read makes the provider begin its start-up check. The loop then runs until loading
  // ends, so the result reflects the server's reply or the offline fallback rather than the
  // initial loading state.
  std::optional<UserModel> confirmedUser()
  {
    container->read(currentUserProvider);
    EXPECT_TRUE(runUntil([&] { return !container->read(currentUserProvider).isLoading(); }));
    return currentUser();
  }

  // Both stores must be filled before startApp, because start-up reads the token and the cached
  // user once as it begins.
  void startSignedInAsAda()
  {
    keyStore.values.insert(AuthLocalRepository::tokenKey, ada.token);
    preferences.setString(AuthLocalRepository::cachedUserKey, QString::fromUtf8(adaJson));
    startApp();
  }
};

// Start-up ----------------------------------------------------------------------------------

TEST_F(SignInState, WithoutASavedTokenTheUserIsSignedOutWithoutAskingTheServer)
{
  startApp();
  // With no token there is nothing to confirm. The empty request list shows the server was never
  // asked.
  EXPECT_EQ(confirmedUser(), std::nullopt);
  EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(SignInState, ConfirmedTokenSignsInAndRefreshesTheCachedCopy)
{
  keyStore.values.insert(AuthLocalRepository::tokenKey, ada.token);
  // The reply's name differs from the cached one, so the test can tell the server's copy replaced
  // the cache. The reply carries no token, so the signed-in token must come from the key store.
  peer.script(ScriptedReply::json(200, R"({"id":"u1","name":"Ada L.","email":"ada@example.test"})"));
  startApp();
  EXPECT_EQ(confirmedUser()->name, QStringLiteral("Ada L."));
  EXPECT_EQ(confirmedUser()->token, ada.token);
  // The cached copy is the server's JSON as received, with no token field added.
  EXPECT_EQ(preferences.getString(AuthLocalRepository::cachedUserKey),
            QStringLiteral(R"({"id":"u1","name":"Ada L.","email":"ada@example.test"})"));
  // The token lives only in the key store. No preference or other stored text may contain it.
  EXPECT_FALSE(everythingStoredOutsideTheKeyStore().contains(ada.token));
}

TEST_F(SignInState, RefusedTokenIsRemovedWithTheCachedCopy)
{
  // The script comes before the start because the start-up check is the first request the app
  // makes.
  peer.script(ScriptedReply::json(401, R"({"detail":"Token expired"})"));
  startSignedInAsAda();
  EXPECT_EQ(confirmedUser(), std::nullopt);
  EXPECT_FALSE(keyStore.values.contains(AuthLocalRepository::tokenKey));
  EXPECT_FALSE(preferences.values.contains(AuthLocalRepository::cachedUserKey));
}

TEST_F(SignInState, OfflineStartUsesTheCachedCopyOrStartsSignedOutKeepingTheToken)
{
  // Port 1 on the local host refuses connections, so the check cannot reach a server. An
  // unreachable server keeps the cached user instead of signing out, unlike the 401 case above.
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=http://127.0.0.1:1"));
  startSignedInAsAda();
  EXPECT_EQ(confirmedUser(), ada);

  // Dropping the container and removing the cached copy simulates a second offline start with only
  // the token. That start is signed out, yet the token must survive.
  container.reset();
  preferences.remove(AuthLocalRepository::cachedUserKey);
  startApp();
  EXPECT_EQ(confirmedUser(), std::nullopt);
  EXPECT_EQ(keyStore.values.value(AuthLocalRepository::tokenKey), ada.token) << "kept for the next start";
}

// Sign-in attempts ----------------------------------------------------------------------------

struct Attempt : SignInState {
  // Each attempt begins from a settled signed-out start, so the result of confirmedUser is
  // deliberately ignored. The consumer then watches the attempt provider so its state persists
  // between the test's reads.
  void SetUp() override
  {
    SignInState::SetUp();
    startApp();
    confirmedUser();
    consumer = std::make_unique<state::Consumer>(*container);
    consumer->watch(authViewModelProvider, [] {});
  }
  void TearDown() override
  {
    // The watcher is released before the base teardown, which happens after it.
    consumer.reset();
    SignInState::TearDown();
  }
  // Returns nullopt while the attempt is idle, as after a login that asks for a second step.
  // Otherwise it returns a loadable that is loading, holding data, or holding an error.
  std::optional<state::Loadable<UserModel>> attempt() { return container->read(authViewModelProvider); }
  std::shared_ptr<AuthViewModel> viewModel() { return container->readHolder(authViewModelProvider); }

  std::unique_ptr<state::Consumer> consumer;
};

TEST_F(Attempt, SuccessfulLoginSavesTheTokenAndSignsIn)
{
  peer.script(ScriptedReply::json(200, R"({"user":)" + adaJson + R"(,"token":"new-token"})"));
  // start keeps the work pending, so the loading state can be seen before the reply is handled.
  auto pending = start(viewModel()->loginUser(peer.baseUrl(), QStringLiteral("ada@example.test"), QStringLiteral("pw")));
  EXPECT_TRUE(attempt()->isLoading());
  ASSERT_TRUE(pending.finish());
  // A nullopt result means no second step is needed. When one is, the result is the second-step
  // token, as in the next test.
  EXPECT_EQ(pending.value(), std::nullopt);
  EXPECT_EQ(currentUser()->token, QStringLiteral("new-token"));
  EXPECT_TRUE(attempt()->hasData());
  // The new token must reach all three: the session, the current user and the key store.
  EXPECT_EQ(session->token(), QStringLiteral("new-token"));
  EXPECT_EQ(keyStore.values.value(AuthLocalRepository::tokenKey), QStringLiteral("new-token"));
  EXPECT_FALSE(everythingStoredOutsideTheKeyStore().contains(QStringLiteral("new-token")));
}

TEST_F(Attempt, SecondStepReturnsToIdleAndAWrongCodeIsAnError)
{
  // A 202 reply asks for a second step. loginUser returns its token, "m1", and the attempt goes
  // back to idle instead of showing an error.
  peer.script(ScriptedReply::json(202, R"({"mfa_token":"m1"})"));
  EXPECT_EQ(finished(viewModel()->loginUser(peer.baseUrl(), {}, {})), QStringLiteral("m1"));
  EXPECT_EQ(attempt(), std::nullopt);

  // A refused code puts the server's detail into the attempt error and leaves the user signed out.
  peer.script(ScriptedReply::json(400, R"({"detail":"Invalid code"})"));
  finished(viewModel()->verifySecondStep(QStringLiteral("000000"), QStringLiteral("m1")));
  EXPECT_EQ(attempt()->errorMessage(), QStringLiteral("Invalid code"));
  EXPECT_EQ(currentUser(), std::nullopt);

  // After a wrong code, the same second-step token can still be used for another try.
  peer.script(ScriptedReply::json(200, R"({"user":)" + adaJson + R"(,"token":"t2"})"));
  finished(viewModel()->verifySecondStep(QStringLiteral("123456"), QStringLiteral("m1")));
  EXPECT_EQ(currentUser()->id, QStringLiteral("u1"));
}

TEST_F(Attempt, SignUpSignsInWithTheSameCredentials)
{
  // Two replies in order: 201 for the account creation, then 200 for the login that follows it.
  peer.script(ScriptedReply::json(201, adaJson));
  peer.script(ScriptedReply::json(200, R"({"user":)" + adaJson + R"(,"token":"t3"})"));
  finished(viewModel()->signUpUser(peer.baseUrl(), QStringLiteral("ada@example.test"), QStringLiteral("Ada"), QStringLiteral("pw")));
  // The second request is the follow-up login. It carries only email and password; the display
  // name is not sent again.
  EXPECT_EQ(peer.requests()[1].body, R"({"email":"ada@example.test","password":"pw"})");
  EXPECT_EQ(currentUser()->token, QStringLiteral("t3"));
}

TEST_F(Attempt, SignUpOfAnAccountThatNeedsASecondStepEndsIdleAndSignedOut)
{
  peer.script(ScriptedReply::json(201, adaJson));
  peer.script(ScriptedReply::json(202, R"({"mfa_token":"m1"})"));
  finished(viewModel()->signUpUser(peer.baseUrl(), QStringLiteral("ada@example.test"), QStringLiteral("Ada"), QStringLiteral("pw")));
  EXPECT_EQ(attempt(), std::nullopt);
  EXPECT_EQ(currentUser(), std::nullopt);
}

TEST_F(Attempt, FailedSignUpShowsTheServersMessage)
{
  // When sign-up fails, no login is attempted, so only one request is recorded.
  peer.script(ScriptedReply::json(400, R"({"detail":"Email already registered"})"));
  finished(viewModel()->signUpUser(peer.baseUrl(), {}, {}, {}));
  EXPECT_EQ(attempt()->errorMessage(), QStringLiteral("Email already registered"));
  EXPECT_EQ(peer.requests().size(), 1);
}

// Session end and account actions --------------------------------------------------------------

TEST_F(SignInState, LogoutSignsOutAtOnceAndTellsTheServerWithoutWaiting)
{
  // The first reply confirms the start-up. The second never answers, showing that logout does not
  // wait for the server.
  peer.script(ScriptedReply::json(200, adaJson));
  peer.script(ScriptedReply::neverAnswer());
  startSignedInAsAda();
  ASSERT_TRUE(confirmedUser());
  // logout finishes even though the server never replies, and the local state is already cleared.
  finished(container->readHolder(currentUserProvider)->logout());
  EXPECT_EQ(currentUser(), std::nullopt);
  EXPECT_FALSE(keyStore.values.contains(AuthLocalRepository::tokenKey));
  // The logout request still carries the old token, although that token has already left the key
  // store.
  ASSERT_TRUE(runUntil([&] { return peer.requests().size() == 2; }));
  EXPECT_EQ(peer.requests()[1].header("authorization"), "Bearer saved-token");
}

TEST_F(SignInState, ActionsTrimTheirTextsAsDescribed)
{
  // Two empty replies, one for the forgot-password request and one for the reset, in that order.
  peer.script(ScriptedReply::empty(202));
  peer.script(ScriptedReply::empty(204));
  startApp();
  auto actions = container->read(accountActionsProvider);
  EXPECT_EQ(finished(actions->forgotPassword(QStringLiteral("  ada@example.test "))), std::nullopt);
  EXPECT_EQ(finished(actions->resetPassword(QStringLiteral(" 123456 "), QStringLiteral(" ada@example.test "),
                                            QStringLiteral(" new pw "))),
            std::nullopt);
  EXPECT_EQ(peer.requests()[0].body, R"({"email":"ada@example.test"})");
  // The email and code are trimmed, but the new password keeps its spaces exactly as typed.
  EXPECT_EQ(peer.requests()[1].body, R"({"email":"ada@example.test","code":"123456","new_password":" new pw "})");
}

TEST_F(SignInState, ActionsWithoutASessionFailWithoutARequest)
{
  startApp();
  // With no token, the action fails at once with a fixed message, and nothing is sent.
  EXPECT_EQ(finished(container->read(accountActionsProvider)->changePassword(QStringLiteral("a"), QStringLiteral("b"))),
            QStringLiteral("You are not logged in."));
  EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(SignInState, UnauthorizedReplyEndsTheSessionAndStillReturnsItsMessage)
{
  peer.script(ScriptedReply::json(200, adaJson));
  // A 401 on an account action ends the session. The caller still gets the server's detail as the
  // result.
  peer.script(ScriptedReply::json(401, R"({"detail":"Session revoked"})"));
  startSignedInAsAda();
  ASSERT_TRUE(confirmedUser());
  EXPECT_EQ(finished(container->read(accountActionsProvider)->changePassword(QStringLiteral("a"), QStringLiteral("b"))),
            QStringLiteral("Session revoked"));
  EXPECT_EQ(currentUser(), std::nullopt);
}

TEST_F(SignInState, DeletedAccountEndsTheSessionEvenWhenTheDialogIsGone)
{
  peer.script(ScriptedReply::json(200, adaJson));
  peer.script(ScriptedReply::empty(204));
  startSignedInAsAda();
  ASSERT_TRUE(confirmedUser());
  // start keeps the deletion pending while flushEvents runs, so the deletion must carry on by
  // itself.
  auto deleting = start(container->read(accountActionsProvider)->deleteAccount(QStringLiteral("pw")));
  flushEvents();  // whatever started it has gone; the kept-alive actions carry on
  ASSERT_TRUE(deleting.finish());
  EXPECT_EQ(deleting.value(), std::nullopt);
  EXPECT_EQ(currentUser(), std::nullopt);
  EXPECT_FALSE(keyStore.values.contains(AuthLocalRepository::tokenKey));
}

TEST_F(SignInState, RefusedDeletionChangesNothingLocally)
{
  peer.script(ScriptedReply::json(200, adaJson));
  // A 403 returns the server's detail, and the signed-in user stays exactly as it was.
  peer.script(ScriptedReply::json(403, R"({"detail":"Wrong password"})"));
  startSignedInAsAda();
  ASSERT_TRUE(confirmedUser());
  EXPECT_EQ(finished(container->read(accountActionsProvider)->deleteAccount(QStringLiteral("bad"))),
            QStringLiteral("Wrong password"));
  EXPECT_EQ(currentUser(), ada);
}

}  // namespace

// The server chosen on the sign-in screens ---------------------------------------------------

namespace {

// The inherited peer plays the default server; other is a second server at a different address.
// signInScreen stands for a shown sign-in screen, watching the attempt provider.
struct ServerChoice : SignInState {
  ScriptedHttpPeer other;
  std::unique_ptr<state::Consumer> signInScreen;

  // A start of the app with a sign-in screen shown, whose attempt lives as long as it does.
  void start()
  {
    startApp();
    signInScreen = std::make_unique<state::Consumer>(*container);
    signInScreen->watch(authViewModelProvider, [] {});
  }
  // Undoes start in reverse order: the screen's watcher is released first, then the app stops.
  void stop()
  {
    signInScreen.reset();
    stopApp();
  }
  // A test may end while its app is still running, so the watcher is released here as well.
  void TearDown() override
  {
    signInScreen.reset();
    SignInState::TearDown();
  }

  // Scripts the login reply on other, whatever address is given, then logs in at that address. It
  // waits until a user appears and returns the address used.
  QString signInAt(const QString& server, const QByteArray& token)
  {
    const QString address = server;
    other.script(ScriptedReply::json(200, R"({"user":)" + adaJson + R"(,"token":")" + token + R"("})"));
    auto attempt = container->readHolder(authViewModelProvider);
    finished(attempt->loginUser(address, ada.email, QStringLiteral("pw")));
    EXPECT_TRUE(runUntil([&] { return currentUser().has_value(); }));
    return address;
  }
  // True if any request recorded by that peer carried the given token as a Bearer authorization
  // header.
  bool sentToken(const ScriptedHttpPeer& server, const QByteArray& token)
  {
    return std::any_of(server.requests().begin(), server.requests().end(), [&](const RecordedRequest& request) {
      return request.header("authorization") == "Bearer " + token;
    });
  }
};

}  // namespace

TEST_F(ServerChoice, ATokenIsOnlyEverSentToTheServerThatGaveIt)
{
  start();
  EXPECT_EQ(confirmedUser(), std::nullopt);
  // Signing in at other stores the chosen address under serverKey. The default server's token key
  // stays empty.
  signInAt(other.baseUrl(), "t-other");
  EXPECT_EQ(preferences.getString(AuthLocalRepository::serverKey), other.baseUrl()) << "remembered on this device";
  EXPECT_FALSE(keyStore.values.contains(AuthLocalRepository::tokenKey)) << "the default server's login is untouched";

  // The next start on the default server begins signed out and never shows it the other token.
  stop();
  // Passing nullopt to useServer goes back to the default server, so this start must ignore the
  // other server's login.
  ServerConstats::useServer(std::nullopt);
  start();
  EXPECT_EQ(confirmedUser(), std::nullopt);
  EXPECT_FALSE(sentToken(peer, "t-other"));

  // Back on the other server, its own token signs in again.
  stop();
  // The address remembered in preferences selects other again. Its scripted reply confirms the
  // stored token at start-up.
  ServerConstats::useServer(AuthLocalRepository::rememberedServer(preferences));
  other.script(ScriptedReply::json(200, adaJson));
  start();
  EXPECT_EQ(confirmedUser()->token, QStringLiteral("t-other"));
  EXPECT_TRUE(sentToken(other, "t-other"));
  EXPECT_FALSE(sentToken(peer, "t-other"));
}

TEST_F(ServerChoice, AnAddressWithoutAnOrvaneServerSendsNoAccountData)
{
  start();
  // With server checks off, other answers like an unrelated web page rather than the app's server.
  other.answersServerChecks = false;
  other.script(ScriptedReply::withType(200, "<html>a blog</html>", "text/html"));
  auto attempt = container->readHolder(authViewModelProvider);
  finished(attempt->loginUser(other.baseUrl(), ada.email, QStringLiteral("pw")));
  const auto state = container->read(authViewModelProvider);
  ASSERT_TRUE(state && state->hasError());
  EXPECT_EQ(state->errorMessage(), AuthRemoteRepository::noServer);
  // Only the check request to /auth reaches other, and its body is empty, so no email or password
  // is sent to an address that failed.
  ASSERT_EQ(other.requests().size(), 1);
  EXPECT_EQ(other.requests().first().path, QStringLiteral("/auth"));
  EXPECT_TRUE(other.requests().first().body.isEmpty());
  // The failed address must not become the production URL; it stays the default peer's.
  EXPECT_EQ(ServerConstats::productionUrl(), peer.baseUrl()) << "an address that failed the check is not used";
}

// Offline, or with the server down, the address may be right: the user is told to check the
// connection, not that no server is there.
TEST_F(ServerChoice, AServerThatCannotBeReachedIsNotCalledAbsent)
{
  // The refused case dials port 9 on the local host. The timed-out case scripts other to never
  // answer and advances the test clock by the request time limit.
  struct Case {
    const char* name;
    bool refused;
  };
  start();
  other.answersServerChecks = false;
  for (const Case& unreachable : {Case{"refused", true}, Case{"timedOut", false}}) {
    SCOPED_TRACE(unreachable.name);
    QString address = other.baseUrl();
    if (unreachable.refused)
      address = QStringLiteral("http://127.0.0.1:9");
    else
      other.script(ScriptedReply::neverAnswer());
    auto attempt = container->readHolder(authViewModelProvider);
    // A Pending is built directly, so the clock can be advanced before waiting for the result.
    Pending<std::optional<QString>> trying(attempt->loginUser(address, ada.email, QStringLiteral("pw")));
    if (!unreachable.refused) {
      // The clock is advanced only once the request has arrived, so the time limit is measured
      // from a request actually in flight.
      ASSERT_TRUE(runUntil([&] { return other.requests().size() == 1; }));
      clock->advance(ApiClient::requestTimeLimit);
    }
    ASSERT_TRUE(trying.finish());
    const auto state = container->read(authViewModelProvider);
    ASSERT_TRUE(state && state->hasError());
    EXPECT_EQ(state->errorMessage(), QStringLiteral("Cannot reach the server. Check your connection and try again."));
  }
}

TEST_F(ServerChoice, ANewDefaultServerIsNotGivenTheLoginOfTheOldOne)
{
  // A login saved for the default of its day, as earlier versions named it.
  keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("t-home"));
  // The home server is taken from preferences before the environment names a different default.
  ServerConstats::setHomeServer(AuthLocalRepository::homeServer(preferences));
  // The environment file names another default now.
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + other.baseUrl());
  start();
  // The token saved for the old default is neither used nor sent to the new default.
  EXPECT_EQ(confirmedUser(), std::nullopt);
  EXPECT_FALSE(sentToken(other, "t-home"));
}

TEST_F(ServerChoice, ALateRefusalOfOneSessionLeavesTheNextOneSignedIn)
{
  keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("t-a"));
  peer.script(ScriptedReply::json(200, adaJson));
  start();
  ASSERT_EQ(confirmedUser()->token, QStringLiteral("t-a"));
  // The 401's headers arrive but the rest is held, so the refusal stays in flight. to routes this
  // reply only to the rename path.
  peer.script(ScriptedReply::headersThenHold(401, R"({"detail":"Not authenticated"})").to(QStringLiteral("/playlists/p1")));
  // The free start function needs qualifying here, because ServerChoice::start hides it inside the
  // fixture.
  auto renaming = orvane::testing::start(container->readHolder(playlistsProvider)->rename(QStringLiteral("p1"), QStringLiteral("Trip")));
  ASSERT_TRUE(runUntil([&] {
    return std::any_of(peer.requests().begin(), peer.requests().end(),
                       [](const RecordedRequest& request) { return request.path == QStringLiteral("/playlists/p1"); });
  }));

  // A signs out and B signs in while A's refusal is on its way.
  peer.script(ScriptedReply::empty(204).to(QStringLiteral("/auth/logout")));
  finished(container->readHolder(currentUserProvider)->logout());
  peer.script(ScriptedReply::json(200, R"({"user":{"id":"u2","name":"Bo","email":"bo@example.test"},"token":"t-b"})")
                  .to(QStringLiteral("/auth/login")));
  finished(container->readHolder(authViewModelProvider)->loginUser(peer.baseUrl(), QStringLiteral("bo@example.test"), QStringLiteral("pw")));
  ASSERT_EQ(currentUser()->token, QStringLiteral("t-b"));
  // The held refusal is released only after B has signed in. The refusal belongs to A's session
  // and must not end B's.
  peer.releaseHeld();
  ASSERT_TRUE(renaming.finish());
  flushEvents();
  EXPECT_EQ(currentUser()->token, QStringLiteral("t-b"));
  // B's token must still be the one in the key store after A's late 401 has been handled.
  EXPECT_EQ(keyStore.values.value(AuthLocalRepository::tokenKey), QStringLiteral("t-b"));
}
