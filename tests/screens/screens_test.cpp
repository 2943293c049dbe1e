// Every screen loads offscreen with fake services and its main flow works through the real QML.
// With ORVANE_SCREENSHOT_DIR set, each step is also saved as a picture there.
#include "core/router/app_router_provider.h"
#include "features/auth/viewmodel/account_dialog_models.h"
#include "features/songs/viewmodel/songs_screen_view_model.h"
#include "core/theme/app_style.h"
#include "core/view/view_model.h"
#include "core/widgets/snackbar_center.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/auth/viewmodel/login_view_model.h"
#include "features/auth/viewmodel/settings_view_model.h"
#include "features/auth/viewmodel/signup_view_model.h"

#include "support/account_fixture.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

void qml_register_types_Orvane_App();

using namespace orvane;
using namespace orvane::testing;

namespace {

QStringList& qmlWarnings()
{
  static QStringList warnings;
  return warnings;
}

void collectQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  // A cover that cannot be loaded is expected here (the tile in the song's colour stands in).
  if (message.contains(QStringLiteral("QQuickImage")))
    return;
  if (type != QtDebugMsg && (QString::fromUtf8(context.file ? context.file : "").startsWith(QStringLiteral("qrc:")) || message.contains(QStringLiteral("qrc:"))))
    qmlWarnings() << message;
}

struct Screens : AccountFixture {
  std::unique_ptr<QQuickView> view;
  QtMessageHandler previousHandler = nullptr;

  static void SetUpTestSuite()
  {
    // Once per process: the style cannot change after the first QML is loaded.
    static const bool ready = [] {
      qml_register_types_Orvane_App();
      applyAppStyle();
      return true;
    }();
    Q_UNUSED(ready);
  }

  void SetUp() override
  {
    AccountFixture::SetUp();
    qmlWarnings().clear();
    previousHandler = qInstallMessageHandler(&collectQmlWarnings);
  }

  void TearDown() override
  {
    view.reset();
    qInstallMessageHandler(previousHandler);
    AccountFixture::TearDown();
  }

  void showApp()
  {
    startApp();
    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    ViewModel::setContainerFor(*view->engine(), *container);
    AppAssets::setFolder(QStringLiteral(ORVANE_SOURCE_DIR));  // holds assets/branding/logo.png
    container->read(appRouterProvider);
    view->resize(1280, 720);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/Orvane/App/qml/MyApp.qml")));
    ASSERT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
    view->show();
  }

  QString location() { return container->read(appRouterProvider)->location(); }

  bool arrivesAt(const QString& where)
  {
    return runUntil([&] { return location() == where; });
  }

  // The view-model of the screen on top (the last one made of that type).
  template <class Model>
  Model* visibleModel()
  {
    Model* found = nullptr;
    runUntil([&] {
      found = lastModelIn<Model>(view->rootObject());
      return found != nullptr;
    });
    return found;
  }

  // Screens that a stack made hang from their stack as items, not as QObject children.
  template <class Model>
  static Model* lastModelIn(QObject* object)
  {
    Model* found = nullptr;
    const auto models = object->findChildren<Model*>(Qt::FindDirectChildrenOnly);
    if (!models.isEmpty())
      found = models.last();
    QObjectList below = object->children();
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
      for (QQuickItem* child : item->childItems()) {
        if (!below.contains(child))
          below << child;
      }
    }
    for (QObject* child : below) {
      if (Model* deeper = lastModelIn<Model>(child))
        found = deeper;
    }
    return found;
  }

  void snapshot(const QString& name)
  {
    const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
      return;
    runUntil([] { return false; }, 400);  // let transitions finish
    QDir().mkpath(folder);
    view->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
  }
};

TEST_F(Screens, SignedOutStartShowsSignUpAndTheFormsWork)
{
  showApp();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/signup")));
  snapshot(QStringLiteral("signup"));

  auto* signup = visibleModel<SignupViewModel>();
  ASSERT_NE(signup, nullptr);
  signup->signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.test"), QStringLiteral("short"));
  snapshot(QStringLiteral("signup-errors"));
  EXPECT_EQ(signup->passwordError(), QStringLiteral("Password must be at least 8 characters"));

  signup->goTo(QStringLiteral("/login"));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/login")));
  auto* login = visibleModel<LoginViewModel>();
  login->signIn({}, {});
  snapshot(QStringLiteral("login-missing-fields"));

  peer.script(ScriptedReply::json(202, R"({"mfa_token":"m1"})"));
  login->signIn(QStringLiteral("ada@example.test"), QStringLiteral("password1"));
  ASSERT_TRUE(runUntil([&] { return login->secondStep(); }));
  snapshot(QStringLiteral("login-second-step"));

  login->useDifferentAccount();
  login->forgotPassword(QStringLiteral(" ada@example.test "));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/forgot-password")));
  snapshot(QStringLiteral("forgot-password"));
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

TEST_F(Screens, SignedInShowsTheShellTabsAndSettings)
{
  keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("tk"));
  peer.script(ScriptedReply::json(200, R"({"id":"u1","name":"Ada Lovelace","email":"ada@example.test"})"));
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"s1","song_name":"Night Tram","artist":"Mira Vale","thumbnail_url":"http://127.0.0.1:9/c.png"}],"next_cursor":null})"));
  peer.script(ScriptedReply::json(200, R"({"items":[],"next_cursor":null})"));
  showApp();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));
  auto* home = visibleModel<HomeViewModel>();
  ASSERT_NE(home, nullptr) << qmlWarnings().join(u'\n').toStdString();
  ASSERT_TRUE(runUntil([&] { return home->homeLayout(); }));
  snapshot(QStringLiteral("home"));
  // The home layout gives way to rows for a search; no match says so.
  home->submitSearch(QStringLiteral("zzz"));
  ASSERT_TRUE(runUntil([&] { return home->listState() == QStringLiteral("data"); }));
  EXPECT_EQ(home->emptyText(), QStringLiteral("No songs match \"zzz\"."));
  snapshot(QStringLiteral("home-no-match"));

  auto router = container->read(appRouterProvider);
  peer.script(ScriptedReply::json(200, R"({"items":[],"next_cursor":null})"));
  router->switchTab(1, false);
  auto* library = visibleModel<LibraryViewModel>();
  ASSERT_NE(library, nullptr);
  ASSERT_TRUE(runUntil([&] { return library->listState() == QStringLiteral("data"); }));
  EXPECT_TRUE(library->uploadRowShown());
  snapshot(QStringLiteral("library"));
  router->switchTab(2, false);
  snapshot(QStringLiteral("playlists"));

  router->push(QStringLiteral("/settings"));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/settings")));
  auto* settings = visibleModel<SettingsViewModel>();
  ASSERT_NE(settings, nullptr) << qmlWarnings().join(u'\n').toStdString();
  EXPECT_EQ(settings->name(), QStringLiteral("Ada Lovelace"));
  snapshot(QStringLiteral("settings"));

  QObject* changePassword = view->rootObject()->findChild<QObject*>(QStringLiteral("changePasswordDialog"));
  ASSERT_NE(changePassword, nullptr);
  QMetaObject::invokeMethod(changePassword, "open");
  snapshot(QStringLiteral("change-password"));
  auto* passwordModel = changePassword->findChild<ChangePasswordDialogModel*>();
  ASSERT_NE(passwordModel, nullptr);
  passwordModel->submit(QString(), QString(), QStringLiteral("x"));
  QMetaObject::invokeMethod(changePassword, "close");
  QMetaObject::invokeMethod(changePassword, "open");
  ASSERT_TRUE(runUntil([&] { return passwordModel->currentError().isEmpty(); })) << "every opening starts fresh";
  QMetaObject::invokeMethod(changePassword, "close");
  QObject* deleteAccount = view->rootObject()->findChild<QObject*>(QStringLiteral("deleteAccountDialog"));
  QMetaObject::invokeMethod(deleteAccount, "open");
  snapshot(QStringLiteral("delete-account"));
  QMetaObject::invokeMethod(deleteAccount, "close");

  settings->logout();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/signup")));
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

// The shared dialogs, opened in an otherwise empty window.
struct SharedDialogs : Screens {
  QObject* open(const char* qml)
  {
    showApp();
    QQmlComponent component(view->engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/Orvane/App/test_dialog.qml")));
    QObject* dialog = component.create();
    EXPECT_NE(dialog, nullptr) << component.errorString().toStdString();
    if (dialog) {
      dialog->setParent(view->rootObject());
      dialog->setProperty("parent", QVariant::fromValue(view->contentItem()));
      QMetaObject::invokeMethod(dialog, "open");
    }
    return dialog;
  }
};

TEST_F(SharedDialogs, TheNameDialogStaysOpenOnABlankNameAndGivesTheTrimmedOne)
{
  QObject* dialog = open(R"(import Orvane.App
NameDialog { title: "New playlist"; actionLabel: "Create" })");
  ASSERT_NE(dialog, nullptr);
  QSignalSpy answered(dialog, SIGNAL(answered(QString)));
  const auto setText = [&](const QString& text) {
    for (QObject* child : dialog->findChildren<QObject*>()) {
      if (child->metaObject()->indexOfProperty("placeholderText") >= 0)
        child->setProperty("text", text);
    }
  };
  setText(QStringLiteral("   "));
  QMetaObject::invokeMethod(dialog, "submit");
  EXPECT_TRUE(dialog->property("visible").toBool());
  EXPECT_EQ(answered.count(), 0);

  setText(QStringLiteral("  Road trip "));
  QMetaObject::invokeMethod(dialog, "submit");
  ASSERT_TRUE(runUntil([&] { return answered.count() == 1; }));
  EXPECT_EQ(answered.first().first().toString(), QStringLiteral("Road trip"));
  delete dialog;
}

TEST_F(SharedDialogs, TheConfirmDialogGivesFalseWhenDismissed)
{
  QObject* dialog = open(R"(import Orvane.App
ConfirmDialog { title: "Delete song?"; message: "It goes for everyone."; confirmLabel: "Delete" })");
  ASSERT_NE(dialog, nullptr);
  QSignalSpy answered(dialog, SIGNAL(answered(bool)));
  QMetaObject::invokeMethod(dialog, "close");
  ASSERT_TRUE(runUntil([&] { return answered.count() == 1; }));
  EXPECT_FALSE(answered.first().first().toBool());
  delete dialog;
}

}  // namespace
