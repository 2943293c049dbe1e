/*
 * Exercises the auth screens' view-models on a started app. The fixture boots the app signed out
 * or signed in, attaches each model to the app's container and collects the model's snackbar
 * texts, while a scripted peer answers requests. Each test calls a model's actions, waits with
 * runUntil for the router location or a busy or step flag to change, then checks the messages,
 * field errors and requests sent.
 */
#include "features/auth/repositories/auth_remote_repository.h"
#include "features/auth/viewmodel/account_dialog_models.h"
#include "features/auth/viewmodel/app_passwords_view_model.h"
#include "features/auth/viewmodel/auth_view_model.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/auth/viewmodel/forgot_password_view_model.h"
#include "features/auth/viewmodel/login_view_model.h"
#include "features/auth/viewmodel/settings_view_model.h"
#include "features/auth/viewmodel/signup_view_model.h"

#include "core/router/app_router_provider.h"

#include "support/account_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace orvane;
using namespace orvane::testing;

namespace {


// View-models attached to a started app; their messages are collected.
struct ScreenModels : AccountFixture {
  QStringList messages;

  // Attaching to the container gives the model the app's providers; the snackbar is connected
  // before any action, so no message is missed.
  template <class Model>
  std::unique_ptr<Model> make()
  {
    auto model = std::make_unique<Model>();
    model->attach(*container);
    QObject::connect(model.get(), &ViewModel::snackbar, [this](const QString& text) { messages << text; });
    return model;
  }

  // A signed-out start has no stored token, so the router has to settle on /signup. An ASSERT
  // inside a void helper ends only the helper on failure, not the calling test.
  void startSignedOut()
  {
    startApp();
    container->read(currentUserProvider);
    ASSERT_TRUE(runUntil([&] { return container->read(appRouterProvider)->location() == QStringLiteral("/signup"); }));
  }

  void startSignedIn()
  {
    // The token and the reply for the current-user request have to be in place before startApp,
    // because start-up uses them to reach /home.
    keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("tk"));
    peer.script(ScriptedReply::json(200, adaJson));
    startApp();
    container->read(currentUserProvider);
    ASSERT_TRUE(runUntil([&] { return container->read(appRouterProvider)->location() == QStringLiteral("/home"); }));
  }

  QString location() { return container->read(appRouterProvider)->location(); }
};

TEST_F(ScreenModels, LoginWithAMissingFieldSaysSoAndSendsNothing)
{
  startSignedOut();
  auto login = make<LoginViewModel>();
  // The password is empty, so validation stops the sign-in: one snackbar, an error on the password
  // field only, and no request.
  login->signIn(login->server(), QStringLiteral("ada@example.test"), QString());
  EXPECT_EQ(messages, QStringList{QStringLiteral("Missing fields!")});
  EXPECT_EQ(login->passwordError(), QStringLiteral("Password is missing"));
  EXPECT_EQ(login->emailError(), QString());
  EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(ScreenModels, LoginShowsProgressThenTheServersMessage)
{
  startSignedOut();
  auto login = make<LoginViewModel>();
  peer.script(ScriptedReply::json(401, R"({"detail":"Wrong email or password"})"));
  login->signIn(login->server(), QStringLiteral("ada@example.test"), QStringLiteral("nope nope"));
  // loading becomes true within the signIn call, before any reply arrives.
  EXPECT_TRUE(login->loading()) << "the form gives way to the progress indicator";
  ASSERT_TRUE(runUntil([&] { return !login->loading(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Wrong email or password")});
}

TEST_F(ScreenModels, SecondStepAndBackToTheFirst)
{
  startSignedOut();
  auto login = make<LoginViewModel>();
  // Counts clearSecrets, which going back to the first step has to emit once.
  QSignalSpy cleared(login.get(), &LoginViewModel::clearSecrets);
  peer.script(ScriptedReply::json(202, R"({"mfa_token":"m1"})"));
  login->signIn(login->server(), QStringLiteral("ada@example.test"), QStringLiteral("password1"));
  ASSERT_TRUE(runUntil([&] { return login->secondStep(); }));

  // A blank code fails locally, so the request count stays at the one sign-in call.
  login->verify(QStringLiteral(" "));
  EXPECT_EQ(login->codeError(), QStringLiteral("Code is missing"));
  EXPECT_EQ(peer.requests().size(), 1);

  login->useDifferentAccount();
  EXPECT_FALSE(login->secondStep());
  EXPECT_EQ(cleared.count(), 1);

  // Two replies for the second attempt: the 202 answers signIn and the 200 answers verify. The
  // verify body carries m2, so the token from the abandoned first attempt is not reused.
  peer.script(ScriptedReply::json(202, R"({"mfa_token":"m2"})"));
  peer.script(ScriptedReply::json(200, R"({"user":)" + adaJson + R"(,"token":"t9"})"));
  login->signIn(login->server(), QStringLiteral("ada@example.test"), QStringLiteral("password1"));
  ASSERT_TRUE(runUntil([&] { return login->secondStep(); }));
  login->verify(QStringLiteral("123456"));
  ASSERT_TRUE(runUntil([&] { return location() == QStringLiteral("/home"); }));
  EXPECT_EQ(peer.requests().last().body, R"({"mfa_token":"m2","code":"123456"})");
}

// The reset code must come from the server typed on the login screen, where the account is, not
// from the one used before: another operator could have an account of the same address.
TEST_F(ScreenModels, ForgotPasswordTakesTheTypedServerAndTheTrimmedEmail)
{
  ScriptedHttpPeer other;
  startSignedOut();
  container->read(appRouterProvider)->go(QStringLiteral("/login"));
  auto login = make<LoginViewModel>();
  // keepServer records the typed address, which later screens read back as their server, as the
  // signup check at the end shows.
  login->keepServer(other.baseUrl());
  login->forgotPassword(other.baseUrl(), QStringLiteral("  ada@example.test "));
  ASSERT_TRUE(runUntil([&] { return location() == QStringLiteral("/forgot-password"); }));
  const QVariant extra = container->read(appRouterProvider)->pages()->top()->extra;
  // The email reaches the next page trimmed, through that page's extra.
  EXPECT_EQ(ForgotPasswordViewModel::initialEmail(extra), QStringLiteral("ada@example.test"));
  // Anything other than a string in extra yields an empty email.
  EXPECT_EQ(ForgotPasswordViewModel::initialEmail(QVariant(42)), QString());

  other.script(ScriptedReply::empty(202));
  auto reset = make<ForgotPasswordViewModel>();
  reset->sendCode(QStringLiteral("ada@example.test"));
  ASSERT_TRUE(runUntil([&] { return reset->codeStep(); }));
  ASSERT_EQ(other.requests().size(), 1);
  EXPECT_EQ(other.requests().first().path, QStringLiteral("/auth/forgot-password"));
  // The default peer received nothing, so the code request went only to the typed server.
  EXPECT_TRUE(peer.requests().isEmpty());
  EXPECT_EQ(make<SignupViewModel>()->server(), other.baseUrl()) << "the address stays typed on the next screen";
}

TEST_F(ScreenModels, ForgotPasswordAtAnAddressWithoutAServerStaysWithTheMessage)
{
  ScriptedHttpPeer other;
  // With answersServerChecks off and an HTML reply scripted, the address does not pass as a
  // server; the model reports noServer and stays on /login.
  other.answersServerChecks = false;
  other.script(ScriptedReply::withType(200, "<html>a blog</html>", "text/html"));
  startSignedOut();
  container->read(appRouterProvider)->go(QStringLiteral("/login"));
  auto login = make<LoginViewModel>();
  login->forgotPassword(other.baseUrl(), QStringLiteral("ada@example.test"));
  ASSERT_TRUE(runUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages.last(), AuthRemoteRepository::noServer);
  EXPECT_EQ(location(), QStringLiteral("/login"));
}

TEST_F(ScreenModels, SignUpChecksThePasswordRulesBeforeSending)
{
  startSignedOut();
  auto signup = make<SignupViewModel>();
  // Both fields are checked in one pass: the empty email and the 7-character password each get
  // their own error, and nothing is sent.
  signup->signUp(signup->server(), QStringLiteral("Ada"), QString(), QStringLiteral("seven77"));
  EXPECT_EQ(signup->emailError(), QStringLiteral("Email is missing"));
  EXPECT_EQ(signup->passwordError(), QStringLiteral("Password must be at least 8 characters"));
  EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(ScreenModels, PasswordResetInTwoSteps)
{
  startSignedOut();
  auto reset = make<ForgotPasswordViewModel>();
  // Asking for the code step with a blank email only shows a message, and the step does not
  // change.
  reset->alreadyHaveCode(QStringLiteral("  "));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Enter your email first.")});
  EXPECT_FALSE(reset->codeStep());

  peer.script(ScriptedReply::empty(202));
  reset->sendCode(QStringLiteral("ada@example.test"));
  // sendCode sets busy before returning, and busy is cleared once the reply moves the model to the
  // code step.
  EXPECT_TRUE(reset->busy());
  ASSERT_TRUE(runUntil([&] { return reset->codeStep(); }));
  EXPECT_FALSE(reset->busy());
  EXPECT_EQ(messages.last(), QStringLiteral("If that email has an account, a code was sent."));
  EXPECT_EQ(reset->explanation(),
            QStringLiteral("Enter the code we emailed you and choose a new password. The code works for 15 minutes."));

  // The detail of a refused code becomes the snackbar.
  peer.script(ScriptedReply::json(400, R"({"detail":"Invalid or expired code"})"));
  reset->resetPassword(QStringLiteral("ada@example.test"), QStringLiteral("111111"), QStringLiteral("new password"));
  ASSERT_TRUE(runUntil([&] { return !reset->busy(); }));
  EXPECT_EQ(messages.last(), QStringLiteral("Invalid or expired code"));

  peer.script(ScriptedReply::empty(204));
  reset->resetPassword(QStringLiteral("ada@example.test"), QStringLiteral("222222"), QStringLiteral("new password"));
  // A successful reset returns to /login with the sign-in hint.
  ASSERT_TRUE(runUntil([&] { return location() == QStringLiteral("/login"); }));
  EXPECT_EQ(messages.last(), QStringLiteral("Password changed. Sign in with the new one."));
}

TEST_F(ScreenModels, ChangePasswordDialogChecksItsFieldsAndSendsOnce)
{
  startSignedIn();
  auto dialog = make<ChangePasswordDialogModel>();
  QSignalSpy finished(dialog.get(), &AccountDialogModel::finished);
  dialog->submit(QString(), QStringLiteral("new password"), QStringLiteral("new password "));
  EXPECT_EQ(dialog->currentError(), QStringLiteral("Current password is missing"));
  // The repeat differs from the new password only by a trailing space, and that is enough to
  // differ, since the two are compared untrimmed.
  EXPECT_EQ(dialog->repeatError(), QStringLiteral("The passwords differ"));
  // The one request so far is the current-user fetch from startSignedIn; the bad fields sent
  // nothing.
  EXPECT_EQ(peer.requests().size(), 1);

  peer.script(ScriptedReply::empty(204));
  // A whitespace-only current password passes the check and is sent as typed; only an empty one
  // counted as missing above.
  dialog->submit(QStringLiteral("   "), QStringLiteral("new password"), QStringLiteral("new password"));
  // This second press comes while the first is busy and sends no request, which makes two requests
  // in total.
  dialog->submit(QStringLiteral("   "), QStringLiteral("new password"), QStringLiteral("new password"));
  EXPECT_TRUE(dialog->busy());
  ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }));
  // finished carries true for a completed change.
  EXPECT_EQ(finished.first().first().toBool(), true);
  EXPECT_EQ(peer.requests().size(), 2) << "one request for two quick presses";
  EXPECT_EQ(peer.requests().last().body, R"({"current_password":"   ","new_password":"new password"})");

  // The same dialog opens again: fresh, with both buttons usable.
  EXPECT_FALSE(dialog->busy()) << "a finished change leaves nothing busy";
  // Fills the errors again so that reset has something to clear.
  dialog->submit(QString(), QString(), QStringLiteral("x"));
  dialog->reset();
  EXPECT_EQ(dialog->currentError(), QString());
  EXPECT_EQ(dialog->newError(), QString());
  EXPECT_EQ(dialog->repeatError(), QString());
  EXPECT_EQ(dialog->error(), QString());
}

TEST_F(ScreenModels, RefusedDeletionKeepsTheDialogOpenWithTheMessage)
{
  startSignedIn();
  auto dialog = make<DeleteAccountDialogModel>();
  QSignalSpy finished(dialog.get(), &AccountDialogModel::finished);
  // An empty password is refused inside the dialog, with its own message.
  dialog->submit(QString());
  EXPECT_EQ(dialog->error(), QStringLiteral("Enter your password to confirm"));

  peer.script(ScriptedReply::json(403, R"({"detail":"Wrong password"})"));
  dialog->submit(QStringLiteral("bad"));
  ASSERT_TRUE(runUntil([&] { return !dialog->busy(); }));
  EXPECT_EQ(dialog->error(), QStringLiteral("Wrong password"));
  // finished is not emitted on a refusal, and that is what keeps the dialog open.
  EXPECT_EQ(finished.count(), 0);

  peer.script(ScriptedReply::empty(204));
  dialog->submit(QStringLiteral("right"));
  // A confirmed deletion signs out to /signup and emits finished once.
  ASSERT_TRUE(runUntil([&] { return location() == QStringLiteral("/signup"); }));
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(ScreenModels, ANewAppPasswordIsLetGoOfWhenItsDialogClosesAndLeavesTheClipboardOnlyIfCopiedSince)
{
  startSignedIn();
  const QString password = QStringLiteral("abcd-efgh-jkmn-pqrs-tuvw");
  const QString before = QStringLiteral("copied before");
  QClipboard* clipboard = QGuiApplication::clipboard();
  struct Case {
    const char* name;
    bool copied;
    QString copiedSince;  // empty: nothing
    QString clipboardAfter;
  };
  // Traced: copied and left alone, the clipboard is emptied on forget; copied and then replaced,
  // the replacement stays; never copied, the earlier text stays.
  const Case cases[] = {
      {"copied", true, {}, {}},
      {"copied, then something else", true, QStringLiteral("a shopping list"), QStringLiteral("a shopping list")},
      {"never copied", false, {}, before},
  };
  for (const Case& c : cases) {
    clipboard->setText(before);
    // Each case gets a fresh dialog with its own scripted create reply.
    auto dialog = make<NewAppPasswordDialogModel>();
    peer.script(ScriptedReply::json(201, R"({"id":"p2","name":"Phone","created_at":"2026-03-02T10:00:00.000Z","password":"abcd-efgh-jkmn-pqrs-tuvw"})"));
    dialog->submit(QStringLiteral("Phone"));
    ASSERT_TRUE(runUntil([&] { return dialog->password() == password; })) << c.name;
    if (c.copied) {
      dialog->copyPassword();
      EXPECT_EQ(clipboard->text(), password) << c.name;
    }
    if (!c.copiedSince.isEmpty())
      clipboard->setText(c.copiedSince);
    // The spy starts after copying, so it counts only the change that forget makes.
    QSignalSpy changed(dialog.get(), &NewAppPasswordDialogModel::passwordChanged);
    dialog->forget();
    EXPECT_EQ(dialog->password(), QString()) << c.name;
    EXPECT_EQ(changed.count(), 1) << c.name;
    EXPECT_EQ(clipboard->text(), c.clipboardAfter) << c.name;
  }
}

TEST_F(ScreenModels, SettingsShowTheAccountAndSignOut)
{
  startSignedIn();
  auto settings = make<SettingsViewModel>();
  EXPECT_EQ(settings->name(), QStringLiteral("Ada"));
  EXPECT_EQ(settings->email(), QStringLiteral("ada@example.test"));
  // Closing the password dialog without success shows nothing, while a success shows one message.
  settings->passwordDialogClosed(false);
  settings->passwordDialogClosed(true);
  EXPECT_EQ(messages, QStringList{QStringLiteral("Password changed")});
  settings->logout();
  ASSERT_TRUE(runUntil([&] { return location() == QStringLiteral("/signup"); }));
  // The model follows the current user, so its name becomes empty after sign-out.
  EXPECT_EQ(settings->name(), QString());
}

}  // namespace
