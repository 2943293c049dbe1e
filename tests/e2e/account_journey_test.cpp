// A new user's whole account journey through the screens' view-models, against the reference
// server on loopback.
#include "features/auth/viewmodel/account_dialog_models.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/auth/viewmodel/forgot_password_view_model.h"
#include "features/auth/viewmodel/login_view_model.h"
#include "features/auth/viewmodel/settings_view_model.h"
#include "features/auth/viewmodel/signup_view_model.h"

#include "core/router/app_router_provider.h"

#include "security/totp.h"

#include "support/account_fixture.h"
#include "support/demo_server.h"
#include "support/fake_mailbox.h"

#include <QSignalSpy>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Members are initialised in declaration order: the mailbox exists before the server that sends
// mail into it, and demo exists before server takes its app pointer.
struct AccountJourney : AccountFixture {
  FakeMailbox mailbox;
  DemoServer demo{false, mailbox.program()};
  server::ServerApp* server = demo.app.get();

  void SetUp() override
  {
    // The app sends its requests to PRODUCTION_URL, so it has to point at the loopback server
    // before the app starts.
    DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + server->baseUrl());
    startApp();
    // Reading the current user once starts the app's account check. With no stored token, the app
    // is expected to settle on /signup.
    container->read(currentUserProvider);
    ASSERT_TRUE(arrivesAt(QStringLiteral("/signup")));
  }

  bool arrivesAt(const QString& location)
  {
    // Polls until the router reports the location, and returns false if it never does.
    return runUntil([&] { return container->read(appRouterProvider)->location() == location; });
  }

  template <class Model>
  std::unique_ptr<Model> screen()
  {
    // The caller owns the model; the screen stays open only as long as the returned pointer lives.
    auto model = std::make_unique<Model>();
    model->attach(*container);
    return model;
  }
};

TEST_F(AccountJourney, SignUpSignOutSignInResetChangeAndDelete)
{
  const QString email = QStringLiteral("new.listener@example.test");

  // Each screen stays open while its request runs, as on screen.
  auto signup = screen<SignupViewModel>();
  signup->signUp(signup->server(), QStringLiteral("New Listener"), email, QStringLiteral("first password"));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));
  // The settings screen shows the name given at sign-up.
  EXPECT_EQ(screen<SettingsViewModel>()->name(), QStringLiteral("New Listener"));

  screen<SettingsViewModel>()->logout();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/signup")));

  // Signing out lands on /signup, so the test navigates to the login screen itself.
  container->read(appRouterProvider)->go(QStringLiteral("/login"));
  auto firstLogin = screen<LoginViewModel>();
  firstLogin->signIn(firstLogin->server(), email, QStringLiteral("first password"));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));
  screen<SettingsViewModel>()->logout();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/signup")));

  // Forgotten password: the code comes by mail.
  auto reset = screen<ForgotPasswordViewModel>();
  reset->sendCode(email);
  // The code step shows only once the server has accepted the request, which is also when the mail
  // should exist.
  ASSERT_TRUE(runUntil([&] { return reset->codeStep(); }));
  const QString code = mailbox.waitForResetCode(email);
  // An empty code means no reset mail reached the fake mailbox.
  ASSERT_FALSE(code.isEmpty());
  reset->resetPassword(email, code, QStringLiteral("second password"));
  // A successful reset leads to the login screen, not into the app.
  ASSERT_TRUE(arrivesAt(QStringLiteral("/login")));
  auto secondLogin = screen<LoginViewModel>();
  secondLogin->signIn(secondLogin->server(), email, QStringLiteral("second password"));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));

  auto change = screen<ChangePasswordDialogModel>();
  QSignalSpy changed(change.get(), &AccountDialogModel::finished);
  change->submit(QStringLiteral("second password"), QStringLiteral("third password"), QStringLiteral("third password"));
  // Exactly one finished signal marks a successful change.
  ASSERT_TRUE(runUntil([&] { return changed.count() == 1; }));

  auto remove = screen<DeleteAccountDialogModel>();
  remove->submit(QStringLiteral("third password"));
  // Deleting the account also signs the user out.
  ASSERT_TRUE(arrivesAt(QStringLiteral("/signup")));

  container->read(appRouterProvider)->go(QStringLiteral("/login"));
  auto login = screen<LoginViewModel>();
  QStringList messages;
  QObject::connect(login.get(), &ViewModel::snackbar, [&](const QString& text) { messages << text; });
  login->signIn(login->server(), email, QStringLiteral("third password"));
  ASSERT_TRUE(runUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages.first(), QStringLiteral("Wrong email or password")) << "the account is gone";
}

TEST_F(AccountJourney, SignInWithTheAuthenticatorCode)
{
  const QString email = QStringLiteral("two.step@example.test");
  // The account and its second step are set up directly on the server, bypassing the screens.
  server->accounts().createAccount(QStringLiteral("Two Step"), email, QStringLiteral("password one"));
  const auto setup = server->accounts().enableSecondStep(email);

  container->read(appRouterProvider)->go(QStringLiteral("/login"));
  auto login = screen<LoginViewModel>();
  login->signIn(login->server(), email, QStringLiteral("password one"));
  ASSERT_TRUE(runUntil([&] { return login->secondStep(); }));
  // The code is computed from the setup secret at the server's own clock time, so it falls in the
  // window the server checks.
  login->verify(server::totp::codeAt(server::totp::base32Decode(setup.secret), server->context().nowSeconds()));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));
  EXPECT_EQ(screen<SettingsViewModel>()->email(), email);
}

}  // namespace
