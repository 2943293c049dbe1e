// Every screen loads offscreen with fake services and its main flow works through the real QML.
// With ORVANE_SCREENSHOT_DIR set, each step is also saved as a picture there.
#include "core/router/app_router_provider.h"
#include "features/auth/viewmodel/account_dialog_models.h"
#include "features/auth/viewmodel/app_passwords_view_model.h"
#include "core/constants/server_constats.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/lyrics_view_model.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/player/viewmodel/playback_error.h"
#include "features/player/viewmodel/mini_player_view_model.h"
#include "features/player/viewmodel/player_keys_view_model.h"
#include "features/player/viewmodel/player_screen_view_model.h"
#include "features/player/viewmodel/player_view_model.h"
#include "features/player/viewmodel/queue_sheet_model.h"
#include "features/remote/viewmodel/sound_sheet_model.h"
#include "features/playlists/viewmodel/playlist_detail_view_model.h"
#include "features/playlists/viewmodel/playlists_screen_view_model.h"
#include "features/library/viewmodel/songs_screen_view_model.h"
#include "features/downloads/viewmodel/downloads.h"
#include "features/downloads/viewmodel/downloads_screen_view_model.h"
#include "features/upload/viewmodel/upload_song_screen_model.h"
#include "core/theme/app_style.h"
#include "core/view/view_model.h"
#include "core/widgets/snackbar_center.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/auth/viewmodel/login_view_model.h"
#include "features/auth/viewmodel/settings_view_model.h"
#include "features/auth/viewmodel/signup_view_model.h"
#include "features/songs/viewmodel/recently_played.h"

#include "support/encoded_audio.h"
#include "support/tagged_audio.h"
#include "support/account_fixture.h"
#include "support/item_tree.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

// Registers the types of the Orvane.App QML module; it is called once, in SetUpTestSuite, before
// any QML is loaded.
void qml_register_types_Orvane_App();

using namespace orvane;
using namespace orvane::testing;

namespace {

// A function-local static, because the message handler is a plain function and cannot reach
// fixture state; SetUp clears it for each test, and several tests require it to be empty at their
// end.
QStringList& qmlWarnings()
{
  static QStringList warnings;
  return warnings;
}

// Installed as Qt's message handler for each test. It keeps non-debug messages that come from the
// app's qrc QML, judged by the source file or by the text; everything else, debug output included,
// is dropped and not passed on to the handler it replaced.
void collectQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  // A cover that cannot be loaded is expected here (the tile in the song's colour stands in).
  if (message.contains(QStringLiteral("QQuickImage")))
    return;
  // context.file may be null, so an empty string stands in for it before the prefix check.
  if (type != QtDebugMsg && (QString::fromUtf8(context.file ? context.file : "").startsWith(QStringLiteral("qrc:")) || message.contains(QStringLiteral("qrc:"))))
    qmlWarnings() << message;
}

// Two songs whose cover addresses make no request, so the peer's script stays in order.
const QByteArray twoSongsPage = R"({"items":[
    {"id":"s1","song_name":"Night Tram","artist":"Mira Vale","hex_code":"5e35b1","has_lyrics":true,"is_owner":true,
     "waveform":[0.2,0.9,0.5,0.7,0.3,1.0,0.4],"created_at":"2026-03-05T17:09:00Z","song_url":"/media/audio/a.ogg","thumbnail_url":"http://127.0.0.1:9/a.png"},
    {"id":"s2","song_name":"Harbour Lights","artist":"Jun Okada","hex_code":"ffca28","song_url":"/media/audio/b.ogg","thumbnail_url":"http://127.0.0.1:9/b.png"}],
    "next_cursor":null})";

// Each test builds the app's window with showApp from the services AccountFixture sets up, then
// drives the screens through their view-models and through real key and mouse events on the
// window.
struct Screens : AccountFixture {
  // Made by showApp and null until then; TearDown resets it first.
  std::unique_ptr<QQuickView> view;
  // The handler that was in place before SetUp installed collectQmlWarnings; TearDown puts it
  // back.
  QtMessageHandler previousHandler = nullptr;

  // gtest calls this once per test suite, and SharedDialogs inherits it, so the static guard is
  // what keeps the registration and the style to a single run per process.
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
    // The fixture's own setup comes first; warnings are cleared before the handler goes in, so
    // nothing from an earlier test is counted.
    AccountFixture::SetUp();
    qmlWarnings().clear();
    previousHandler = qInstallMessageHandler(&collectQmlWarnings);
  }

  void TearDown() override
  {
    // The view goes before the handler is restored and before the fixture tears down, so warnings
    // from closing screens are still caught and the screens are gone while the services they were
    // given still exist.
    view.reset();
    qInstallMessageHandler(previousHandler);
    AccountFixture::TearDown();
  }

  void showApp()
  {
    // Order matters: the container is attached to the engine before the source is set, so anything
    // the QML makes while loading can reach it.
    startApp();
    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    ViewModel::setContainerFor(*view->engine(), *container);
    AppAssets::setFolder(QStringLiteral(ORVANE_SOURCE_DIR));  // holds assets/branding/logo.png
    // The router is made from its provider before the QML loads; location() later reads the same
    // provider.
    container->read(appRouterProvider);
    // 1280 by 720 gives the wide layout; the player test narrows the window to 600 by 900 for the
    // narrow one.
    view->resize(1280, 720);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/Orvane/App/qml/MyApp.qml")));
    // A fatal assertion here only leaves showApp, so callers that must stop on it wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
    view->show();
  }

  // Signed in, on Home with an empty song list, the window active for keys.
  void showHomeSignedInWithoutSongs() { showHomeSignedIn(R"({"items":[],"next_cursor":null})"); }

  // Signed in, on Home with the songs of firstPage, the window active for keys.
  void showHomeSignedIn(const QByteArray& firstPage)
  {
    // A stored token makes the app start signed in. The two scripted replies are taken in order:
    // the user first, then the first page of songs for Home.
    keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("tk"));
    peer.script(ScriptedReply::json(200, R"({"id":"u1","name":"Ada Lovelace","email":"ada@example.test"})"));
    peer.script(ScriptedReply::json(200, firstPage));
    showApp();
    // Key events reach only an active window, so the tests that press keys rely on this wait.
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));
  }

  QString location() { return container->read(appRouterProvider)->location(); }

  // Polls through runUntil, so a route change that lands in a later turn of the event loop is
  // still seen; false when it never comes in time.
  bool arrivesAt(const QString& where)
  {
    return runUntil([&] { return location() == where; });
  }

  // The view-model of the screen on top (the last one made of that type).
  template <class Model>
  Model* visibleModel()
  {
    // Polls until one is found; when none shows up in time the result stays nullptr, which callers
    // assert on.
    Model* found = nullptr;
    runUntil([&] {
      found = lastBelow<Model>(view->rootObject());
      return found != nullptr;
    });
    return found;
  }

  // A closing sheet still blocks the window's keys until it has slid away.
  bool noPopupShown()
  {
    // Popups sit in QQuickOverlay layers among the window's content children; any visible child of
    // such a layer counts as a shown popup.
    for (QQuickItem* layer : view->contentItem()->childItems()) {
      if (!layer->inherits("QQuickOverlay"))
        continue;
      for (QQuickItem* popup : layer->childItems()) {
        if (popup->isVisible())
          return false;
      }
    }
    return true;
  }

  // In the sound sheet, a tap on the switch's words toggles it like a tap on the switch, and the
  // switch keeps showing the setting, also when the setting changes elsewhere.
  void expectTheWordsOfTheLevellingSwitchToToggleIt()
  {
    auto* sound = visibleModel<SoundSheetModel>();
    ASSERT_NE(sound, nullptr);
    // QML types show up with generated class names that start with the type's name and an
    // underscore, hence the prefix match.
    QObject* sheet = lastObjectBelow(view->rootObject(), [](QObject* object) {
      return QString::fromUtf8(object->metaObject()->className()).startsWith(QStringLiteral("SoundSheet_"));
    });
    ASSERT_NE(sheet, nullptr);
    // A tap while the sheet is still sliding would hit a point that has moved.
    ASSERT_TRUE(runUntil([&] { return sheet->property("opened").toBool(); })) << "the sheet has slid in";
    // The label is found by its text; the last match below the root is taken.
    auto* words = qobject_cast<QQuickItem*>(lastObjectBelow(view->rootObject(), [](QObject* object) {
      return qobject_cast<QQuickItem*>(object) && object->property("text").toString() == QStringLiteral("Level loudness");
    }));
    ASSERT_NE(words, nullptr);
    // The switch beside the words (the equaliser has a switch of its own further down).
    QObject* toggle = lastObjectBelow(words->parentItem()->parentItem(),
                                      [](QObject* object) { return object->inherits("QQuickSwitch"); });
    ASSERT_NE(toggle, nullptr);
    // The sheet's list scrolls: the switch is brought into view first, as a user would.
    for (QQuickItem* item = words; item; item = item->parentItem()) {
      if (!item->inherits("QQuickFlickable"))
        continue;
      const auto* content = item->property("contentItem").value<QQuickItem*>();
      const qreal top = words->mapToItem(content, QPointF(0, 0)).y();
      const qreal lowest = item->property("contentHeight").toReal() - item->height();
      // contentY centres the label and is clamped to between 0 and contentHeight minus height:
      // with the label at 900, a view 400 high and 1000 of content, 900 - 200 = 700 is cut to 600.
      // Content shorter than the view gives 0.
      item->setProperty("contentY", std::clamp(top - item->height() / 2, 0.0, std::max(lowest, 0.0)));
      break;
    }
    // Taken after scrolling, so the tap lands on the label where it now stands.
    const QPoint at = words->mapToScene(QPointF(words->width() / 2, words->height() / 2)).toPoint();
    const bool before = sound->levelsLoudness();
    // Two taps: the first must turn both the setting and the switch to the opposite of before, the
    // second back to before, so the test leaves the setting as it found it.
    for (const bool expected : {!before, before}) {
      QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
      EXPECT_TRUE(runUntil([&] { return sound->levelsLoudness() == expected; }));
      EXPECT_EQ(toggle->property("checked").toBool(), expected);
    }
    // Changed from the model side this time; the switch must follow, then the setting is put back.
    sound->setLevelsLoudness(!before);
    EXPECT_TRUE(runUntil([&] { return toggle->property("checked").toBool() == !before; })) << "the switch follows the setting";
    sound->setLevelsLoudness(before);

    // The handle is drawn, in its own colour, where it stands.
    auto* handle = toggle->property("indicator").value<QQuickItem*>()->property("handle").value<QQuickItem*>();
    ASSERT_NE(handle, nullptr);
    // Polls because the handle moves in an animation; in a fresh grab, the pixel at its centre
    // must have the handle's own colour.
    EXPECT_TRUE(runUntil([&] {
      const QPoint centre = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
      return view->grabWindow().pixelColor(centre) == handle->property("color").value<QColor>();
    })) << "the switch shows its handle";
  }

  void snapshot(const QString& name)
  {
    // Without ORVANE_SCREENSHOT_DIR nothing is saved and no time is spent waiting.
    const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
      return;
    runUntil([] { return false; }, 400);  // let transitions finish
    // The folder is made on demand, and each picture is named after its step with a .png ending.
    QDir().mkpath(folder);
    view->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
  }
};

TEST_F(Screens, SignedOutStartShowsSignUpAndTheFormsWork)
{
  // No token is stored, so the app starts signed out and lands on sign-up.
  showApp();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/signup")));
  snapshot(QStringLiteral("signup"));
  // The sign-up page shows the prompt that leads to signing in.
  EXPECT_NE(lastObjectBelow(view->contentItem(), [](QObject* object) {
              return object->property("lead").toString() == QStringLiteral("Already have an account? ");
            }),
            nullptr);

  auto* signup = visibleModel<SignupViewModel>();
  ASSERT_NE(signup, nullptr);
  // A five-character password fails the length rule, and the error is read back from the model.
  signup->signUp(signup->server(), QStringLiteral("Ada"), QStringLiteral("ada@example.test"), QStringLiteral("short"));
  snapshot(QStringLiteral("signup-errors"));
  EXPECT_EQ(signup->passwordError(), QStringLiteral("Password must be at least 8 characters"));

  // The address typed on one account screen is there on the next.
  const auto serverField = [&] {
    // Searched again on each call, since the login screen has a field of its own; only a visible
    // field with the Server hint counts.
    return lastObjectBelow(view->rootObject(), [](QObject* object) {
      auto* item = qobject_cast<QQuickItem*>(object);
      return item && item->isVisible() && item->property("hint").toString() == QStringLiteral("Server");
    });
  };
  // The peer's address with a trailing slash; the login screen's field must hold exactly this
  // text.
  const QString typed = peer.baseUrl() + QStringLiteral("/");
  ASSERT_NE(serverField(), nullptr);
  serverField()->setProperty("text", typed);
  signup->goTo(QStringLiteral("/login"));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/login")));
  auto* login = visibleModel<LoginViewModel>();
  EXPECT_TRUE(runUntil([&] { return serverField() && serverField()->property("text").toString() == typed; }));
  // Empty email and password, for the picture of the missing-field errors.
  login->signIn(login->server(), {}, {});
  snapshot(QStringLiteral("login-missing-fields"));

  // A 202 that carries an mfa token makes the login ask for a second step.
  peer.script(ScriptedReply::json(202, R"({"mfa_token":"m1"})"));
  login->signIn(login->server(), QStringLiteral("ada@example.test"), QStringLiteral("password1"));
  ASSERT_TRUE(runUntil([&] { return login->secondStep(); }));
  snapshot(QStringLiteral("login-second-step"));

  login->useDifferentAccount();
  // The spaces around the address must not stop the move to the forgotten-password screen.
  login->forgotPassword(login->server(), QStringLiteral(" ada@example.test "));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/forgot-password")));
  snapshot(QStringLiteral("forgot-password"));
  // Any QML warning from the whole flow fails the test, listed one per line.
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

TEST_F(Screens, SignedInShowsTheShellTabsAndSettings)
{
  // Three replies in order: the user, the songs for Home with a cover that makes no request, and
  // an empty list for the request after that.
  keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("tk"));
  peer.script(ScriptedReply::json(200, R"({"id":"u1","name":"Ada Lovelace","email":"ada@example.test"})"));
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"s1","song_name":"Night Tram","artist":"Mira Vale","thumbnail_url":"http://127.0.0.1:9/c.png"}],"next_cursor":null})"));
  peer.script(ScriptedReply::json(200, R"({"items":[],"next_cursor":null})"));
  showApp();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));
  auto* home = visibleModel<HomeViewModel>();
  ASSERT_NE(home, nullptr) << qmlWarnings().join(u'\n').toStdString();
  // Waits for the home layout before searching, since the search replaces it with rows.
  ASSERT_TRUE(runUntil([&] { return home->homeLayout(); }));
  snapshot(QStringLiteral("home"));
  // The home layout gives way to rows for a search; no match says so.
  home->submitSearch(QStringLiteral("zzz"));
  ASSERT_TRUE(runUntil([&] { return home->listState() == QStringLiteral("data"); }));
  // The empty text quotes the search term.
  EXPECT_EQ(home->emptyText(), QStringLiteral("No songs match \"zzz\"."));
  snapshot(QStringLiteral("home-no-match"));

  auto router = container->read(appRouterProvider);
  // The Library tab asks for its list when it shows, so its reply is scripted first.
  peer.script(ScriptedReply::json(200, R"({"items":[],"next_cursor":null})"));
  // Tab 1 is Library and tab 2 Playlists, as the models found after each switch in these tests
  // show.
  router->switchTab(1, false);
  auto* library = visibleModel<LibraryViewModel>();
  ASSERT_NE(library, nullptr);
  ASSERT_TRUE(runUntil([&] { return library->listState() == QStringLiteral("data"); }));
  EXPECT_TRUE(library->uploadRowShown());
  snapshot(QStringLiteral("library"));
  router->switchTab(2, false);
  snapshot(QStringLiteral("playlists"));

  // Bound to its path, so this reply goes only to the app-password list the settings screen asks
  // for.
  peer.script(ScriptedReply::json(200, R"({"items":[]})").to(QStringLiteral("/auth/app-passwords")));
  router->push(QStringLiteral("/settings"));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/settings")));
  auto* settings = visibleModel<SettingsViewModel>();
  ASSERT_NE(settings, nullptr) << qmlWarnings().join(u'\n').toStdString();
  EXPECT_EQ(settings->name(), QStringLiteral("Ada Lovelace"));
  snapshot(QStringLiteral("settings"));

  // The dialogs are found by object name and opened and closed through their own methods.
  QObject* changePassword = view->rootObject()->findChild<QObject*>(QStringLiteral("changePasswordDialog"));
  ASSERT_NE(changePassword, nullptr);
  QMetaObject::invokeMethod(changePassword, "open");
  snapshot(QStringLiteral("change-password"));
  auto* passwordModel = changePassword->findChild<ChangePasswordDialogModel*>();
  ASSERT_NE(passwordModel, nullptr);
  // A submit with empty current and new passwords leaves an error; closing and reopening must
  // clear it.
  passwordModel->submit(QString(), QString(), QStringLiteral("x"));
  QMetaObject::invokeMethod(changePassword, "close");
  QMetaObject::invokeMethod(changePassword, "open");
  ASSERT_TRUE(runUntil([&] { return passwordModel->currentError().isEmpty(); })) << "every opening starts fresh";
  QMetaObject::invokeMethod(changePassword, "close");
  QObject* deleteAccount = view->rootObject()->findChild<QObject*>(QStringLiteral("deleteAccountDialog"));
  QMetaObject::invokeMethod(deleteAccount, "open");
  snapshot(QStringLiteral("delete-account"));
  QMetaObject::invokeMethod(deleteAccount, "close");

  // Signing out ends on the sign-up screen.
  settings->logout();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/signup")));
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

TEST_F(Screens, TheAccountScreenMakesListsAndDeletesPasswordsForOtherApps)
{
  ASSERT_NO_FATAL_FAILURE(showHomeSignedInWithoutSongs());
  // The first name holds markup and the second password was never used, so both labels and the
  // plain-text rule are tested.
  const QByteArray two = R"({"items":[
      {"id":"p1","name":"<b>Phone</b>","created_at":"2026-03-01T10:00:00.000Z","last_used_at":"2026-03-04T18:30:00.000Z"},
      {"id":"p2","name":"Car stereo","created_at":"2026-03-02T10:00:00.000Z","last_used_at":null}]})";
  peer.script(ScriptedReply::json(200, two).to(QStringLiteral("/auth/app-passwords")));
  container->read(appRouterProvider)->push(QStringLiteral("/settings"));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/settings")));
  auto* passwords = visibleModel<AppPasswordsViewModel>();
  ASSERT_NE(passwords, nullptr) << qmlWarnings().join(u'\n').toStdString();
  ASSERT_TRUE(runUntil([&] { return passwords->items().size() == 2; }));
  // A used password reads as last used with the day made by dayOf; one never used says so.
  EXPECT_EQ(passwords->items()[0].toMap().value(QStringLiteral("lastUsed")).toString(),
            QStringLiteral("last used ") + AppPasswordsViewModel::dayOf(QStringLiteral("2026-03-04T18:30:00.000Z")));
  EXPECT_EQ(passwords->items()[1].toMap().value(QStringLiteral("lastUsed")).toString(), QStringLiteral("never used"));
  // Names are shown as typed, never as markup.
  ASSERT_NE(lastObjectBelow(view->rootObject(), [](QObject* object) {
              // Found by its raw text together with plain-text format, so the tags are shown as
              // written and not applied.
              return object->property("text").toString() == QStringLiteral("<b>Phone</b>") &&
                     object->property("textFormat").toInt() == Qt::PlainText;
            }), nullptr);
  snapshot(QStringLiteral("settings-app-passwords"));

  QObject* make = view->rootObject()->findChild<QObject*>(QStringLiteral("newAppPasswordDialog"));
  ASSERT_NE(make, nullptr);
  QMetaObject::invokeMethod(make, "open");
  // Waits for the dialog to finish opening before its model is used.
  ASSERT_TRUE(runUntil([&] { return make->property("opened").toBool(); }));
  auto* made = make->findChild<NewAppPasswordDialogModel*>();
  ASSERT_NE(made, nullptr);
  // A name of spaces only is refused with an error.
  made->submit(QStringLiteral("  "));
  EXPECT_FALSE(made->error().isEmpty()) << "a name is asked for";
  peer.script(ScriptedReply::json(201, R"({"id":"p3","name":"Tablet","created_at":"2026-03-05T10:00:00.000Z","last_used_at":null,
                                           "password":"abcd-efgh-jkmn-pqrs-tuvw"})").to(QStringLiteral("/auth/app-passwords")));
  // The spaces are trimmed before sending, as the recorded body shows.
  made->submit(QStringLiteral(" Tablet "));
  ASSERT_TRUE(runUntil([&] { return made->password() == QStringLiteral("abcd-efgh-jkmn-pqrs-tuvw"); }));
  EXPECT_EQ(peer.requests().last().body, R"({"name":"Tablet"})");
  EXPECT_EQ(made->serverAddress(), ServerConstats::productionUrl()) << "the apps add /rest/ themselves";
  EXPECT_TRUE(make->property("opened").toBool()) << "stays open to show it";
  snapshot(QStringLiteral("new-app-password"));
  // Closing the dialog makes the list load again, so its reply is scripted first; listings then
  // counts two GETs, the first load and this one.
  peer.script(ScriptedReply::json(200, two).to(QStringLiteral("/auth/app-passwords")));
  QMetaObject::invokeMethod(make, "close");
  const auto listings = [&] {
    return std::count_if(peer.requests().begin(), peer.requests().end(), [](const RecordedRequest& request) {
      return request.method == "GET" && request.path == QStringLiteral("/auth/app-passwords");
    });
  };
  ASSERT_TRUE(runUntil([&] { return listings() == 2; })) << "the list is asked for again";
  // The shown password is cleared from the model once the dialog has closed.
  EXPECT_EQ(made->password(), QString()) << "nothing of it stays once the dialog closed";

  QObject* confirm = view->rootObject()->findChild<QObject*>(QStringLiteral("deleteAppPasswordDialog"));
  ASSERT_NE(confirm, nullptr);
  // The new-password dialog must be gone before the row's delete button is used.
  ASSERT_TRUE(runUntil([&] { return !make->property("visible").toBool(); }));
  // The row's delete button asks first, naming the password; the answer deletes it by its id.
  QObject* row = lastObjectBelow(view->rootObject(), [](QObject* object) { return object->objectName() == QStringLiteral("appPassword-p1"); });
  ASSERT_NE(row, nullptr);
  // Rows are named appPassword- followed by the id, so this is the tool button in p1's row.
  QObject* deleteButton = lastObjectBelow(row, [](QObject* object) { return object->inherits("QQuickToolButton"); });
  ASSERT_NE(deleteButton, nullptr);
  // Emits the button's clicked signal directly instead of tapping it.
  QMetaObject::invokeMethod(deleteButton, "clicked");
  // The title quotes the name as typed, markup and all.
  EXPECT_EQ(confirm->property("title").toString(), QStringLiteral("Delete \"<b>Phone</b>\"?"));
  ASSERT_TRUE(runUntil([&] { return confirm->property("opened").toBool(); }));
  snapshot(QStringLiteral("delete-app-password"));
  peer.script(ScriptedReply::json(204, {}).to(QStringLiteral("/auth/app-passwords/p1")));
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"p2","name":"Car stereo","created_at":"2026-03-02T10:00:00.000Z"}]})")
                  .to(QStringLiteral("/auth/app-passwords")));
  // Setting confirmed before closing makes the dialog answer yes; the DELETE and the shorter list
  // follow from the two replies above.
  confirm->setProperty("confirmed", true);
  QMetaObject::invokeMethod(confirm, "close");
  ASSERT_TRUE(runUntil([&] { return passwords->items().size() == 1; }));
  // The first DELETE recorded must name p1's path.
  const auto deleted = std::find_if(peer.requests().begin(), peer.requests().end(), [](const RecordedRequest& request) {
    return request.method == "DELETE";
  });
  ASSERT_NE(deleted, peer.requests().end());
  EXPECT_EQ(deleted->path, QStringLiteral("/auth/app-passwords/p1")) << "by its id";
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

TEST_F(Screens, ThePlayerStandsBesideTheListOrOverItAndTheKeysDriveIt)
{
  ASSERT_NO_FATAL_FAILURE(showHomeSignedIn(twoSongsPage));
  auto* home = visibleModel<HomeViewModel>();
  ASSERT_NE(home, nullptr) << qmlWarnings().join(u'\n').toStdString();
  // Both songs of twoSongsPage must be listed before one is played.
  ASSERT_TRUE(runUntil([&] { return home->songs()->count() == 2; }));

  home->playSong(0);
  ASSERT_TRUE(runUntil([&] { return player->state().playing; }));
  // At 1280 wide, a PlayerViewModel appears beside the list.
  auto* beside = visibleModel<PlayerViewModel>();
  ASSERT_NE(beside, nullptr) << "a wide window shows the player beside the list";
  EXPECT_EQ(beside->songName(), QStringLiteral("Night Tram"));
  snapshot(QStringLiteral("home-wide-player"));

  // At 600 wide the narrow layout takes over, with a mini player in its place.
  view->resize(600, 900);
  auto* mini = visibleModel<MiniPlayerViewModel>();
  ASSERT_NE(mini, nullptr);
  snapshot(QStringLiteral("home-narrow-mini-player"));
  mini->openPlayer();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/player")));
  auto* screen = visibleModel<PlayerScreenViewModel>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->songId(), QStringLiteral("s1"));
  snapshot(QStringLiteral("player"));

  // Each sheet of the tool row opens over the player.
  QObject* sheets = lastObjectBelow(view->rootObject(), [](QObject* object) { return object->objectName() == QStringLiteral("playerSheets"); });
  // The host of the player's sheets; its open method takes the sheet's index as a QVariant.
  ASSERT_NE(sheets, nullptr);
  // Scripted before the loop because the lyrics sheet, index 1, asks for the lyrics; the two timed
  // lines let it count as synced.
  peer.script(ScriptedReply::json(200, R"({"lyrics":"[00:01.00]Lights go by\n[00:04.00]On the night tram"})"));
  const QStringList sheetNames{QStringLiteral("sound"), QStringLiteral("lyrics"), QStringLiteral("sleep-timer"), QStringLiteral("queue")};
  for (int index = 0; index < sheetNames.size(); ++index) {
    QMetaObject::invokeMethod(sheets, "open", Q_ARG(QVariant, index));
    // keysAreFree is false while the focus is inside a sheet, so the player's own keys wait until
    // the sheet closes.
    ASSERT_TRUE(runUntil([&] { return !PlayerKeysViewModel::keysAreFree(view->activeFocusItem()); })) << "the sheet has the keys";
    if (index == 0) {
      expectTheWordsOfTheLevellingSwitchToToggleIt();
      // A fatal failure inside the helper only leaves the helper, so it is checked here to stop
      // the test.
      ASSERT_FALSE(HasFatalFailure());
    }
    if (index == 1) {
      auto* lyrics = visibleModel<LyricsViewModel>();
      ASSERT_NE(lyrics, nullptr) << qmlWarnings().join(u'\n').toStdString();
      ASSERT_TRUE(runUntil([&] { return lyrics->synced(); }));
    }
    snapshot(QStringLiteral("player-sheet-") + sheetNames[index]);
    // Escape closes the top sheet before the next turn of the loop opens the next one.
    QTest::keyClick(view.get(), Qt::Key_Escape);
  }
  // Closing sheets stay visible while they slide out, so this waits for all of them.
  ASSERT_TRUE(runUntil([&] { return noPopupShown(); }));
  EXPECT_EQ(location(), QStringLiteral("/player")) << "Escape closed the sheets, not the player";

  // The song's menu is made on the first press, then opens like any menu.
  QObject* menuButton = lastObjectBelow(view->rootObject(), [](QObject* object) {
    // Several such buttons may exist below the root, so only a visible one is taken.
    return QString::fromUtf8(object->metaObject()->className()).startsWith(QStringLiteral("SongMenuButton")) &&
           qobject_cast<QQuickItem*>(object)->isVisible();
  });
  ASSERT_NE(menuButton, nullptr);
  QMetaObject::invokeMethod(menuButton, "openMenu");
  ASSERT_TRUE(runUntil([&] { return !noPopupShown(); }));
  snapshot(QStringLiteral("player-song-menu"));
  QTest::keyClick(view.get(), Qt::Key_Escape);
  ASSERT_TRUE(runUntil([&] { return noPopupShown(); }));

  // A sheet stays open while the queue moves on to another song.
  QMetaObject::invokeMethod(sheets, "open", Q_ARG(QVariant, 3));
  ASSERT_TRUE(runUntil([&] { return !noPopupShown(); }));
  // finished waits for the queue's next() to complete, which moves playback to s2 with the queue
  // sheet open.
  finished(container->readHolder(playQueueProvider)->next());
  ASSERT_TRUE(runUntil([&] { return screen->songId() == QStringLiteral("s2"); }));
  // 300 ms more, so a sheet that closed in reaction to the song change would have done so by now.
  runUntil([] { return false; }, 300);
  EXPECT_FALSE(noPopupShown()) << "the queue sheet closed with the song";
  snapshot(QStringLiteral("player-queue-across-songs"));
  QTest::keyClick(view.get(), Qt::Key_Escape);
  ASSERT_TRUE(runUntil([&] { return noPopupShown(); }));
  // Back to s1, so the key checks below start from the first song.
  finished(container->readHolder(playQueueProvider)->previous());
  ASSERT_TRUE(runUntil([&] { return screen->songId() == QStringLiteral("s1"); }));

  QTest::keyClick(view.get(), Qt::Key_Space);
  ASSERT_TRUE(runUntil([&] { return !player->state().playing; })) << "Space pauses";
  // Control with Right moves to the next song.
  QTest::keyClick(view.get(), Qt::Key_Right, Qt::ControlModifier);
  ASSERT_TRUE(runUntil([&] { return screen->songId() == QStringLiteral("s2"); })) << "the screen follows the queue";

  // ? is typed with Shift on the keyboard the test simulates.
  QTest::keyClick(view.get(), Qt::Key_Question, Qt::ShiftModifier);
  QObject* shortcuts = view->rootObject()->findChild<QObject*>(QStringLiteral("keyboardShortcutsSheet"));
  ASSERT_NE(shortcuts, nullptr);
  ASSERT_TRUE(runUntil([&] { return shortcuts->property("opened").toBool(); })) << "? lists the keys";
  snapshot(QStringLiteral("keyboard-shortcuts"));
  QTest::keyClick(view.get(), Qt::Key_Escape);
  ASSERT_TRUE(runUntil([&] { return noPopupShown(); }));

  // With no popup open, Escape leaves the player screen.
  QTest::keyClick(view.get(), Qt::Key_Escape);
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home"))) << "Escape goes back";

  // In the search field the keys are the field's own.
  const bool playingBefore = player->state().playing;
  // Control F puts the focus in the search field; a Space typed there belongs to the field and
  // must not pause or play.
  QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(runUntil([&] { return view->activeFocusItem() && view->activeFocusItem()->inherits("QQuickTextInput"); }));
  QTest::keyClick(view.get(), Qt::Key_Space);
  // Delivers pending events before the state is read, since no condition is awaited here.
  flushEvents();
  EXPECT_EQ(player->state().playing, playingBefore);
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

// A page of songs for the scripted server; the next cursor when more follow.
QByteArray songPage(int first, int count, const char* nextCursor)
{
  // Ids and names run from first to first + count - 1: songPage(20, 2, "c2") gives p20 and p21
  // with next_cursor "c2", and a null nextCursor writes null for the last page.
  QStringList items;
  for (int i = first; i < first + count; ++i)
    items << QStringLiteral(R"({"id":"p%1","song_name":"Paged %1","artist":"A","thumbnail_url":"http://127.0.0.1:9/c.png"})").arg(i);
  const QString next = nextCursor ? QStringLiteral("\"%1\"").arg(QString::fromUtf8(nextCursor)) : QStringLiteral("null");
  return QStringLiteral(R"({"items":[%1],"next_cursor":%2})").arg(items.join(u','), next).toUtf8();
}

TEST_F(Screens, ACarouselCardOpensItsSongFromItsNameAndArtistToo)
{
  ASSERT_NO_FATAL_FAILURE(showHomeSignedIn(twoSongsPage));
  auto* home = visibleModel<HomeViewModel>();
  ASSERT_NE(home, nullptr) << qmlWarnings().join(u'\n').toStdString();
  ASSERT_TRUE(runUntil([&] { return home->songs()->count() == 2; }));
  // The carousel is built after the songs arrive, so it is polled for.
  QObject* carousel = nullptr;
  ASSERT_TRUE(runUntil([&] {
    carousel = lastObjectBelow(view->rootObject(), [](QObject* object) {
      return QString::fromUtf8(object->metaObject()->className()).startsWith(QStringLiteral("LatestSongsCarousel_"));
    });
    return carousel != nullptr;
  }));

  // The text to tap and the id of the song it should open.
  struct Tap {
    const char* text;
    const char* opens;
  };
  // The second card's name and the first card's artist, so both the name and the artist label of a
  // card open its song.
  for (const Tap& tap : {Tap{"Harbour Lights", "s2"}, Tap{"Mira Vale", "s1"}}) {
    SCOPED_TRACE(tap.text);
    QQuickItem* words = nullptr;
    // Looked for below the carousel only, so the same texts in the song list are never hit.
    ASSERT_TRUE(runUntil([&] {
      words = qobject_cast<QQuickItem*>(lastObjectBelow(carousel, [&](QObject* object) {
        return qobject_cast<QQuickItem*>(object) && object->property("text").toString() == QString::fromUtf8(tap.text);
      }));
      return words != nullptr;
    }));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, words->mapToScene(QPointF(words->width() / 2, words->height() / 2)).toPoint());
    // Home's shown song id must become the song of the tapped card.
    EXPECT_TRUE(runUntil([&] { return home->shownSongId() == QString::fromUtf8(tap.opens); }));
  }
}

// One account at a time: what one user played stops with the session and never reaches the next.
TEST_F(Screens, SigningOutSilencesThePlayerAndTheNextUserStartsEmpty)
{
  ASSERT_NO_FATAL_FAILURE(showHomeSignedIn(twoSongsPage));
  auto* home = visibleModel<HomeViewModel>();
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(runUntil([&] { return home->songs()->count() == 2; }));
  home->playSong(0);
  ASSERT_TRUE(runUntil([&] { return player->state().playing; }));
  // The mini player shows once a song plays.
  EXPECT_TRUE(runUntil([&] { return visibleModel<MiniPlayerViewModel>()->shown(); }));
  snapshot(QStringLiteral("session-playing"));

  peer.script(ScriptedReply::neverAnswer());  // the server is told of the sign-out, unawaited
  // finished waits for logout to complete even though the server's reply never comes.
  finished(container->readHolder(currentUserProvider)->logout());
  ASSERT_TRUE(arrivesAt(QStringLiteral("/signup")));
  // The player is stopped and idle, and nothing is left as now playing.
  EXPECT_EQ(player->state(), (PlayerState{false, ProcessingState::Idle}));
  EXPECT_EQ(player->nowPlaying(), NowPlayingItem{});
  snapshot(QStringLiteral("session-signed-out"));

  // The sign-in reply carries the second user and a new token; an empty song list follows for
  // Home.
  peer.script(ScriptedReply::json(200, R"({"user":{"id":"u2","name":"Grace Hopper","email":"grace@example.test"},"token":"t2"})"));
  peer.script(ScriptedReply::json(200, R"({"items":[],"next_cursor":null})"));
  visibleModel<SignupViewModel>()->goTo(QStringLiteral("/login"));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/login")));
  auto* login = visibleModel<LoginViewModel>();
  login->signIn(login->server(), QStringLiteral("grace@example.test"), QStringLiteral("password2"));
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));
  // The current song, the queue and the recently played list of the first user are all gone.
  EXPECT_EQ(container->read(currentSongProvider), std::nullopt);
  EXPECT_TRUE(container->read(playQueueProvider).songs.isEmpty());
  EXPECT_TRUE(container->read(recentlyPlayedProvider).isEmpty());
  auto* mini = visibleModel<MiniPlayerViewModel>();
  ASSERT_NE(mini, nullptr);
  EXPECT_FALSE(mini->shown()) << "no player for a song of the user before";
  // visibleModel takes the last one made, so this is the Home of the new session and not the first
  // one.
  auto* nextHome = visibleModel<HomeViewModel>();
  EXPECT_TRUE(runUntil([&] { return nextHome->listState() == QStringLiteral("data") && nextHome->songs()->count() == 0; }))
      << "the songs listed for the user before are not shown";
  EXPECT_EQ(nextHome->shownSongId(), QString());
  snapshot(QStringLiteral("session-next-user"));
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

TEST_F(Screens, ScrollingTheListToItsEndLoadsPageAfterPage)
{
  keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("tk"));
  peer.script(ScriptedReply::json(200, R"({"id":"u1","name":"Ada Lovelace","email":"ada@example.test"})"));
  // Replies are taken in order: the user, a page of three for Home with no cursor, then three
  // search pages of 20, 20 and 5 linked by the cursors c1 and c2.
  peer.script(ScriptedReply::json(200, songPage(0, 3, nullptr)));
  peer.script(ScriptedReply::json(200, songPage(0, 20, "c1")));
  peer.script(ScriptedReply::json(200, songPage(20, 20, "c2")));
  peer.script(ScriptedReply::json(200, songPage(40, 5, nullptr)));
  showApp();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));
  auto* home = visibleModel<HomeViewModel>();
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(runUntil([&] { return home->homeLayout(); }));
  home->submitSearch(QStringLiteral("Paged"));
  // The search shows its first page.
  ASSERT_TRUE(runUntil([&] { return home->songs()->count() >= 20; }));
  auto* rows = qobject_cast<QQuickItem*>(lastObjectBelow(view->rootObject(), [](QObject* object) {
    return object->inherits("QQuickListView") && qobject_cast<QQuickItem*>(object)->isVisible();
  }));
  ASSERT_NE(rows, nullptr);
  // Only the user's scrolling brings more: each page arrives once its spinner is in sight.
  EXPECT_EQ(home->songs()->count(), 20);
  // Exactly 20 before this: the second page waits for scrolling even though more exist. Each poll
  // scrolls to the end again, bringing the next page's spinner into view, until hasMore turns
  // false after the page with no cursor.
  ASSERT_TRUE(runUntil([&] {
    QMetaObject::invokeMethod(rows, "positionViewAtEnd");
    return !home->hasMore();
  })) << home->songs()->count() << " songs loaded";
  // 45 is 20 + 20 + 5.
  EXPECT_EQ(home->songs()->count(), 45);
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

TEST_F(Screens, PlaylistsListOpenAndKeysWorkThroughTheRealScreens)
{
  ASSERT_NO_FATAL_FAILURE(showHomeSignedInWithoutSongs());
  // Cover addresses that make no request, so the peer's script stays in order.
  peer.script(ScriptedReply::json(200, R"({"items":[
      {"id":"p1","name":"Road trip","song_count":5,"is_shared":true,
       "covers":["http://127.0.0.1:9/a.png","http://127.0.0.1:9/b.png","http://127.0.0.1:9/c.png","http://127.0.0.1:9/d.png"]},
      {"id":"p2","name":"Empty","song_count":0}]})"));
  // Tab 2 is Playlists, which asks for its list when it shows.
  container->read(appRouterProvider)->switchTab(2, false);
  auto* playlists = visibleModel<PlaylistsScreenViewModel>();
  ASSERT_NE(playlists, nullptr) << qmlWarnings().join(u'\n').toStdString();
  ASSERT_TRUE(runUntil([&] { return playlists->playlists()->count() == 2; }));
  snapshot(QStringLiteral("playlists"));

  // The detail of p2, asked for once the row is opened.
  peer.script(ScriptedReply::json(200, R"({"id":"p2","name":"Empty","songs":[]})"));
  // The list has the keyboard as the tab shows; the second Down stops at the last row.
  QTest::keyClick(view.get(), Qt::Key_Down);
  // Return then opens the row the Downs stopped on, p2.
  QTest::keyClick(view.get(), Qt::Key_Down);
  QTest::keyClick(view.get(), Qt::Key_Return);
  ASSERT_TRUE(arrivesAt(QStringLiteral("/playlists/p2")));
  auto* detail = visibleModel<PlaylistDetailViewModel>();
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(runUntil([&] { return detail->state() == QStringLiteral("data"); }));
  // An empty playlist says 0 songs.
  EXPECT_EQ(detail->songCountText(), QStringLiteral("0 songs"));
  snapshot(QStringLiteral("playlist-empty"));
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

// Song, artist and playlist names come from other people: markup in them shows as typed and
// fetches nothing.
TEST_F(Screens, NamesFromOthersShowAsTypedAndFetchNothing)
{
  // Markup with an image at the peer's own address: a text that rendered it as rich text would
  // make the peer record a request for /x.png.
  const QString hostile = QStringLiteral("<img src=\"%1/x.png\"><b>x</b>&lt;").arg(peer.baseUrl());
  // Compact JSON of an object, for the scripted bodies.
  const auto json = [](const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); };
  keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("tk"));
  peer.script(ScriptedReply::json(200, R"({"id":"u1","name":"Ada Lovelace","email":"ada@example.test"})"));
  const QJsonObject song{{QStringLiteral("id"), QStringLiteral("s1")}, {QStringLiteral("song_name"), hostile},
                         {QStringLiteral("artist"), hostile}, {QStringLiteral("song_url"), QStringLiteral("/media/audio/a.ogg")},
                         {QStringLiteral("thumbnail_url"), QStringLiteral("http://127.0.0.1:9/a.png")}};
  // A default QJsonValue is null, so next_cursor is null and Home gets a single page.
  peer.script(ScriptedReply::json(200, json({{QStringLiteral("items"), QJsonArray{song}}, {QStringLiteral("next_cursor"), QJsonValue()}})));
  showApp();
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));
  auto* home = visibleModel<HomeViewModel>();
  ASSERT_NE(home, nullptr) << qmlWarnings().join(u'\n').toStdString();
  ASSERT_TRUE(runUntil([&] { return home->songs()->count() == 1; }));
  home->playSong(0);  // the player beside the list shows the name as well
  ASSERT_TRUE(runUntil([&] { return player->state().playing; }));

  const QJsonObject playlist{{QStringLiteral("id"), QStringLiteral("p1")}, {QStringLiteral("name"), hostile},
                             {QStringLiteral("song_count"), 1}};
  peer.script(ScriptedReply::json(200, json({{QStringLiteral("items"), QJsonArray{playlist}}})));
  container->read(appRouterProvider)->switchTab(2, false);
  auto* playlists = visibleModel<PlaylistsScreenViewModel>();
  ASSERT_NE(playlists, nullptr);
  ASSERT_TRUE(runUntil([&] { return playlists->playlists()->count() == 1; }));
  runUntil([] { return false; }, 400);  // whatever a rich text would load has had its chance
  snapshot(QStringLiteral("hostile-names"));

  QList<QObject*> showingTheName;
  // lastObjectBelow only serves to visit every object: the predicate collects matching texts and
  // returns false, so the walk never stops early.
  lastObjectBelow(view->contentItem(), [&](QObject* object) {
    if (object->inherits("QQuickText") && object->property("text").toString().contains(QStringLiteral("<img")))
      showingTheName << object;
    return false;
  });
  // The song row, the player and the playlist row each show the name, hence at least three.
  EXPECT_GE(showingTheName.size(), 3) << "the song row, the player and the playlist row";
  for (QObject* text : showingTheName)
    EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText)) << text->property("text").toString().toStdString();
  // No recorded request may have gone to the image named in the markup.
  for (const RecordedRequest& request : peer.requests())
    EXPECT_NE(request.path, QStringLiteral("/x.png")) << "a name made the app fetch an image";
}

// A failure that arrives later (the connection went, the next song would not play) belongs to no
// screen: it is said over whichever one is on top.
TEST_F(Screens, PlaybackFailuresAreSaidOverEveryScreen)
{
  ASSERT_NO_FATAL_FAILURE(showHomeSignedInWithoutSongs());
  auto router = container->read(appRouterProvider);
  // True once some visible text item shows exactly the message; it polls, since the message can
  // appear in a later turn of the event loop.
  const auto said = [&](const QString& message) {
    return runUntil([&] {
      return lastObjectBelow(view->contentItem(), [&](QObject* object) {
               auto* item = qobject_cast<QQuickItem*>(object);
               return item && item->isVisible() && object->inherits("QQuickText") && object->property("text").toString() == message;
             }) != nullptr;
    });
  };
  peer.script(ScriptedReply::json(200, R"({"items":[]})"));
  for (const QString& path : {QStringLiteral("/settings"), QStringLiteral("/upload"), QStringLiteral("/playlists")}) {
    SCOPED_TRACE(path.toStdString());
    // Playlists is a tab, not a pushed route, so it is switched to and there is nothing to go back
    // from.
    if (path == QStringLiteral("/playlists"))
      router->switchTab(2, false);
    else
      router->push(path);
    ASSERT_TRUE(arrivesAt(path));
    // Each message names its screen, so one left over from the screen before cannot pass the
    // check.
    const QString message = CurrentSong::playbackStopped + QStringLiteral(" (over ") + path + u')';
    container->readHolder(playbackErrorProvider)->report(message);
    EXPECT_TRUE(said(message));
    // Pushed screens are popped again so the next push starts from Home.
    if (path != QStringLiteral("/playlists"))
      router->back();
  }
}

TEST_F(Screens, TheUploadFormChecksShowsProgressAndAsksBeforeLeaving)
{
  ASSERT_NO_FATAL_FAILURE(showHomeSignedInWithoutSongs());
  container->read(appRouterProvider)->push(QStringLiteral("/upload"));
  auto* form = visibleModel<UploadSongScreenModel>();
  ASSERT_NE(form, nullptr) << qmlWarnings().join(u'\n').toStdString();
  snapshot(QStringLiteral("upload-empty"));

  auto* send = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("sendSong"));
  ASSERT_NE(send, nullptr);
  // Sending the empty form names the missing song name.
  QMetaObject::invokeMethod(send, "clicked");
  EXPECT_EQ(form->songNameError(), QStringLiteral("Song Name is missing"));
  snapshot(QStringLiteral("upload-missing"));
  for (const QString& name : {QStringLiteral("artist"), QStringLiteral("songName")}) {
    auto* field = view->rootObject()->findChild<QQuickItem*>(name);
    ASSERT_NE(field, nullptr);
    // Both text fields cap input at 200 characters.
    EXPECT_EQ(field->property("maximumLength").toInt(), 200) << "as long as the server takes";
  }

  QTemporaryDir folder;
  // encodedTone writes an audio file into the temporary folder; the file chooser hands it back on
  // the next pick, and the song name is the file name without its extension.
  fileChooser->chosen = encodedTone(folder.path(), QStringLiteral("Evening Walk.mp3"), {}, 1);
  form->selectAudio();
  ASSERT_TRUE(runUntil([&] { return form->songName() == QStringLiteral("Evening Walk"); }));
  const QString cover = folder.filePath(QStringLiteral("cover.png"));
  QFile coverFile(cover);
  ASSERT_TRUE(coverFile.open(QIODevice::WriteOnly));
  // The cover is written with pngPicture before it is picked.
  coverFile.write(pngPicture(64));
  coverFile.close();
  fileChooser->chosen = cover;
  form->selectImage();
  form->setArtist(QStringLiteral("Mira"));
  ASSERT_TRUE(runUntil([&] { return !form->thumbnailSource().isEmpty(); }));
  snapshot(QStringLiteral("upload-filled"));

  // The wheel follows the form's colour, also when the form is reset after a pick.
  auto* wheel = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("colourWheel"));
  ASSERT_NE(wheel, nullptr);
  // The wheel is moved as a user would: picked is emitted and its color set, and the form takes
  // the red.
  QMetaObject::invokeMethod(wheel, "picked", Q_ARG(QColor, QColor(Qt::red)));
  wheel->setProperty("color", QColor(Qt::red));
  EXPECT_EQ(form->colour(), QColor(Qt::red));
  const QString artist = form->artist();
  // Resetting the form must reset the wheel's colour as well.
  form->resetForm();
  EXPECT_EQ(wheel->property("color").value<QColor>(), QColor(0x1e, 0x1e, 0x1e));
  // The reset cleared the picks, so the same audio, cover and artist are chosen again before
  // uploading.
  fileChooser->chosen = folder.filePath(QStringLiteral("Evening Walk.mp3"));
  form->selectAudio();
  fileChooser->chosen = cover;
  form->selectImage();
  form->setArtist(artist);
  ASSERT_TRUE(runUntil([&] { return !form->thumbnailSource().isEmpty() && !form->songName().isEmpty(); }));

  // Three replies in order: the upload starts with a chunk size of 4000, a chunk gets its headers
  // but a held body, and a 204 for the request after that.
  peer.script(ScriptedReply::json(201, R"({"upload_id":"u1","received":0,"chunk_size":4000})"));
  peer.script(ScriptedReply::headersThenHold(200, R"({"received":4000})"));
  peer.script(ScriptedReply::empty(204));
  form->uploadSong();
  // Four recorded requests are the two of signing in, then the upload's start and its first chunk,
  // which stays held so the upload keeps running.
  ASSERT_TRUE(runUntil([&] { return form->uploading() && peer.requests().size() >= 4; }));
  snapshot(QStringLiteral("upload-progress"));

  // Escape during the upload opens a popup instead of leaving.
  QTest::keyClick(view.get(), Qt::Key_Escape);
  ASSERT_TRUE(runUntil([&] { return !noPopupShown(); }));
  EXPECT_EQ(location(), QStringLiteral("/upload")) << "an upload is not left without asking";
  snapshot(QStringLiteral("upload-leave"));
  auto* leave = view->rootObject()->findChild<QObject*>(QStringLiteral("leaveUpload"));
  ASSERT_NE(leave, nullptr);
  // Confirmed and then closed, so the dialog answers yes and the app goes home.
  leave->setProperty("confirmed", true);
  QMetaObject::invokeMethod(leave, "close");
  ASSERT_TRUE(arrivesAt(QStringLiteral("/home")));
  // Once the held chunk is released, the left upload is removed with a DELETE as the last request.
  peer.releaseHeld();
  EXPECT_TRUE(runUntil([&] { return peer.requests().last().method == "DELETE"; })) << "the left upload is dropped";
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

TEST_F(Screens, DownloadsShowRunningAndSavedSongs)
{
  QTemporaryDir folder;
  // The app's downloads are kept in a temporary folder; this has to be set before showApp starts
  // the app.
  downloadsStorage = std::make_shared<DownloadsStorage>(folder.path(), preferences);
  ASSERT_NO_FATAL_FAILURE(showHomeSignedInWithoutSongs());
  container->read(appRouterProvider)->go(QStringLiteral("/library/downloads"));
  auto* screen = visibleModel<DownloadsScreenViewModel>();
  ASSERT_NE(screen, nullptr) << qmlWarnings().join(u'\n').toStdString();
  EXPECT_TRUE(screen->isEmpty());
  snapshot(QStringLiteral("downloads-empty"));

  // A song whose audio and cover addresses point at the peer.
  SongModel song;
  song.id = QStringLiteral("s1");
  song.songName = QStringLiteral("Night Tram");
  song.artist = QStringLiteral("Mira Vale");
  song.color = QColor(0x1e, 0x90, 0xff);
  song.songUrl = peer.baseUrl() + QStringLiteral("/media/audio/s1.ogg");
  song.thumbnailUrl = peer.baseUrl() + QStringLiteral("/media/covers/s1.png");
  auto downloads = container->readHolder(downloadsProvider);
  // The headers arrive but the body is held, so the download stays running.
  peer.script(ScriptedReply::headersThenHold(200, QByteArray(40000, 'a')));
  // start runs the download without waiting; finish waits for it to end.
  auto cancelled = start(downloads->download(song));
  ASSERT_TRUE(runUntil([&] { return screen->running().size() == 1; }));
  snapshot(QStringLiteral("downloads-running"));
  // Cancelling while the body is held, then releasing it, lets the download end as cancelled.
  screen->cancel(QStringLiteral("s1"));
  peer.releaseHeld();
  ASSERT_TRUE(cancelled.finish());
  EXPECT_TRUE(screen->isEmpty()) << "a cancelled download leaves nothing";

  // Audio then cover, each with its content type, so this download completes and is saved.
  peer.script(ScriptedReply::withType(200, QByteArray(40000, 'a'), "audio/ogg"));
  peer.script(ScriptedReply::withType(200, pngPicture(56), "image/png"));
  auto saved = start(downloads->download(song));
  ASSERT_TRUE(saved.finish());
  // Exactly one saved song now shows on the screen.
  ASSERT_EQ(screen->saved().size(), 1);
  EXPECT_TRUE(screen->hasSaved());
  snapshot(QStringLiteral("downloads-saved"));
  EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}

// The shared dialogs, opened in an otherwise empty window.
struct SharedDialogs : Screens {
  // Loads the app, then builds the given QML under a qrc address so its warnings are collected
  // like the app's own. The dialog gets the root object as its QObject parent and the window's
  // content item as its visual parent, then is opened; on a QML error the result is nullptr.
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
  // Records each answered(QString) the dialog emits.
  QSignalSpy answered(dialog, SIGNAL(answered(QString)));
  // Sets the text of each child that has a placeholderText property, which covers the dialog's
  // text field.
  const auto setText = [&](const QString& text) {
    for (QObject* child : dialog->findChildren<QObject*>()) {
      if (child->metaObject()->indexOfProperty("placeholderText") >= 0)
        child->setProperty("text", text);
    }
  };
  // A name of spaces only: the dialog stays open and nothing is answered.
  setText(QStringLiteral("   "));
  QMetaObject::invokeMethod(dialog, "submit");
  EXPECT_TRUE(dialog->property("visible").toBool());
  EXPECT_EQ(answered.count(), 0);

  // The spaces around the name are trimmed in the answer.
  setText(QStringLiteral("  Road trip "));
  QMetaObject::invokeMethod(dialog, "submit");
  ASSERT_TRUE(runUntil([&] { return answered.count() == 1; }));
  EXPECT_EQ(answered.first().first().toString(), QStringLiteral("Road trip"));
  // Deleted by the test that made it; otherwise the root object, its QObject parent, would remove
  // it with the view.
  delete dialog;
}

TEST_F(SharedDialogs, TheConfirmDialogGivesFalseWhenDismissed)
{
  QObject* dialog = open(R"(import Orvane.App
ConfirmDialog { title: "Delete song?"; message: "It goes for everyone."; confirmLabel: "Delete" })");
  ASSERT_NE(dialog, nullptr);
  QSignalSpy answered(dialog, SIGNAL(answered(bool)));
  // Closing without confirming answers false, once.
  QMetaObject::invokeMethod(dialog, "close");
  ASSERT_TRUE(runUntil([&] { return answered.count() == 1; }));
  EXPECT_FALSE(answered.first().first().toBool());
  delete dialog;
}

}  // namespace
