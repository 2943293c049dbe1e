/*
 * Tests the routing rules and page stacks of AppRouter. sessionRedirect and playerRedirect are
 * pure functions, checked by a table and by direct calls. AppRouter keeps one page stack per tab
 * plus a root stack whose first page is the shell, and the tests drive it with go, push, pop,
 * switchTab and back. The SessionNavigation tests read the router from the AccountFixture
 * container, so its guard follows currentUserProvider: it shows /splash until the user is known,
 * then moves to /home or /signup.
 */
#include "core/router/app_router.h"
#include "core/router/app_router_provider.h"
#include "core/router/navigation_view_model.h"
#include "shell/router_guard.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/songs/model/song_model.h"

#include "support/account_fixture.h"

#include <QSignalSpy>

using namespace orvane;
using namespace orvane::testing;

namespace {

// One row of the guard table: the test name, the location asked for, the session state, and where
// the guard sends the user, or nullopt to stay put.
struct GuardCase {
  const char* name;
  QString location;
  SessionGate gate;
  std::optional<QString> redirect;
};

class SessionGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(SessionGuard, SendsTheUserWhereTheSessionAllows)
{
  EXPECT_EQ(sessionRedirect(GetParam().location, GetParam().gate), GetParam().redirect);
}

// The rows give the rules: while Checking, every location but /splash goes to /splash; SignedIn
// leaves /login and /splash for /home; SignedOut may open /forgot-password, but other locations,
// /splash included, go to /signup.
INSTANTIATE_TEST_SUITE_P(
    Locations, SessionGuard,
    ::testing::Values(
        GuardCase{"CheckingShowsTheSplashAnywhere", QStringLiteral("/library"), SessionGate::Checking, QStringLiteral("/splash")},
        GuardCase{"CheckingStaysOnTheSplash", QStringLiteral("/splash"), SessionGate::Checking, std::nullopt},
        GuardCase{"SignedInLeavesTheLogin", QStringLiteral("/login"), SessionGate::SignedIn, QStringLiteral("/home")},
        GuardCase{"SignedInLeavesTheSplash", QStringLiteral("/splash"), SessionGate::SignedIn, QStringLiteral("/home")},
        GuardCase{"SignedInMayGoAnywhereElse", QStringLiteral("/playlists/7"), SessionGate::SignedIn, std::nullopt},
        GuardCase{"SignedOutMayResetAPassword", QStringLiteral("/forgot-password"), SessionGate::SignedOut, std::nullopt},
        GuardCase{"SignedOutIsSentToSignUp", QStringLiteral("/library/downloads"), SessionGate::SignedOut, QStringLiteral("/signup")},
        GuardCase{"SignedOutLeavesTheSplash", QStringLiteral("/splash"), SessionGate::SignedOut, QStringLiteral("/signup")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerGuard, OpensOnlyForASong)
{
  EXPECT_EQ(playerRedirect(QStringLiteral("/player"), {}), QStringLiteral("/home"));
  EXPECT_EQ(playerRedirect(QStringLiteral("/player"), QStringLiteral("not a song")), QStringLiteral("/home"));
  // Only an extra holding a SongModel lets /player open; no extra, or an extra of another type,
  // sends the user to /home.
  EXPECT_EQ(playerRedirect(QStringLiteral("/player"), QVariant::fromValue(SongModel{})), std::nullopt);
}

// Lists a stack's page paths in order, with the top page last, so whole stacks can be compared.
QStringList pathsOf(const PageStackModel& stack)
{
  QStringList paths;
  for (const Page& page : stack.pages())
    paths << page.path;
  return paths;
}

struct Stacks : ::testing::Test {
  AppRouter router;
};

TEST_F(Stacks, TabsKeepTheirScreensAndTheSelectedTabReturnsToItsFirstScreen)
{
  // Going to a child route puts the tab's root page under it, and the page made by go carries no
  // extra.
  router.go(QStringLiteral("/playlists/42"));
  EXPECT_EQ(pathsOf(*router.tabPages(2)), (QStringList{QStringLiteral("/playlists"), QStringLiteral("/playlists/42")}));
  EXPECT_EQ(router.tabPages(2)->pages().last().extra, QVariant());
  EXPECT_EQ(router.location(), QStringLiteral("/playlists/42"));

  // With false, switchTab shows the tab's stack as it was left; true on the selected tab drops it
  // back to its root page.
  router.switchTab(0, false);
  EXPECT_EQ(router.location(), QStringLiteral("/home"));
  router.switchTab(2, false);
  EXPECT_EQ(router.location(), QStringLiteral("/playlists/42")) << "another tab comes back as it was left";
  router.switchTab(2, true);
  EXPECT_EQ(router.location(), QStringLiteral("/playlists"));
}

TEST_F(Stacks, FullWindowScreensOpenAboveTheShellAndCloseWithAResult)
{
  router.go(QStringLiteral("/library"));
  // The result task is started and left waiting; it finishes only when the pushed page is popped.
  auto result = start(router.pushForResult(QStringLiteral("/settings")));
  // Full-window screens go on the root stack above the shell page, and while they are shown the
  // shell is hidden.
  EXPECT_EQ(pathsOf(*router.pages()), (QStringList{AppRouter::shellPath, QStringLiteral("/settings")}));
  EXPECT_FALSE(router.shellShown());
  EXPECT_TRUE(router.canPop());
  // The value given to pop becomes the result of pushForResult, and the location returns to the
  // tab page shown before.
  router.pop(QStringLiteral("done"));
  ASSERT_TRUE(result.finish());
  EXPECT_EQ(result.value(), QStringLiteral("done"));
  EXPECT_EQ(router.location(), QStringLiteral("/library"));
  EXPECT_FALSE(router.canPop());
}

TEST_F(Stacks, AScreenHoldingBackIsAskedInsteadOfClosedUntilItLetsGo)
{
  router.go(QStringLiteral("/home"));
  router.push(QStringLiteral("/upload"));
  QSignalSpy asked(&router, &AppRouter::leaveAsked);
  // holdBack marks the top screen, so back emits leaveAsked instead of popping; pop still closes
  // the screen.
  router.holdBack(true);
  router.back();
  EXPECT_EQ(asked.count(), 1);
  EXPECT_EQ(router.location(), QStringLiteral("/upload"));

  router.pop();  // the screen agreed to go
  EXPECT_EQ(router.location(), QStringLiteral("/home"));
  // The hold belonged to /upload, so back pops the newly pushed /settings without asking.
  router.push(QStringLiteral("/settings"));
  router.back();
  EXPECT_EQ(router.location(), QStringLiteral("/home")) << "the hold went with the screen that set it";
  EXPECT_EQ(asked.count(), 1);
}

TEST_F(Stacks, ReplacingTheStackEndsTheWaitOfAScreenThatGoes)
{
  router.go(QStringLiteral("/home"));
  auto result = start(router.pushForResult(QStringLiteral("/settings")));
  // go replaces the root stack, so the waiting pushForResult finishes with an empty QVariant.
  router.go(QStringLiteral("/signup"));
  ASSERT_TRUE(result.finish());
  EXPECT_EQ(result.value(), QVariant());
  EXPECT_EQ(pathsOf(*router.pages()), QStringList{QStringLiteral("/signup")});
}

TEST_F(Stacks, LeavingTheShellEndsItsTabStacks)
{
  router.go(QStringLiteral("/library/downloads"));
  router.go(QStringLiteral("/playlists/7"));
  // Going to a page outside the shell empties the stack of every tab.
  router.go(QStringLiteral("/signup"));
  for (int tab = 0; tab < RouteTable::tabCount; ++tab)
    EXPECT_EQ(router.tabPages(tab)->count(), 0) << "tab " << tab;

  // After the shell comes back, each tab starts again from its root page, not from the stack it
  // held before.
  router.go(QStringLiteral("/home"));
  router.switchTab(1, false);
  EXPECT_EQ(router.location(), QStringLiteral("/library")) << "the next session starts at the tab's first screen";
  router.switchTab(2, false);
  EXPECT_EQ(router.location(), QStringLiteral("/playlists"));
}

TEST_F(Stacks, TheBackArrowFollowsEveryStackThatChanges)
{
  // canPopChanged fires only when the value flips: go to /home emits nothing, and the four flips
  // that follow give a count of 4.
  QSignalSpy changes(&router, &AppRouter::canPopChanged);
  router.go(QStringLiteral("/home"));
  EXPECT_FALSE(router.property("canPop").toBool());
  // Pushing a route of another tab moves to that tab's stack, so there is a page to pop.
  router.push(QStringLiteral("/playlists/7"));
  EXPECT_TRUE(router.property("canPop").toBool()) << "a child route in another tab";
  EXPECT_EQ(changes.count(), 1);
  router.switchTab(0, false);
  EXPECT_FALSE(router.property("canPop").toBool());
  router.switchTab(2, false);
  EXPECT_TRUE(router.property("canPop").toBool());
  router.pop();
  EXPECT_FALSE(router.property("canPop").toBool());
  EXPECT_EQ(changes.count(), 4);
}

// The guard follows the signed-in user ------------------------------------------------------------

struct SessionNavigation : AccountFixture {
  // Gives the router held by the fixture's container, whose guard watches currentUserProvider.
  std::shared_ptr<AppRouter> router()
  {
    return container->read(appRouterProvider);
  }
};

TEST_F(SessionNavigation, StartShowsTheSplashThenFollowsEveryChangeOfTheUser)
{
  // A saved token and a scripted 200 reply for the user make startup end signed in.
  keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("tk"));
  peer.script(ScriptedReply::json(200, R"({"id":"u1","name":"Ada","email":"a@x.test"})"));
  startApp();
  EXPECT_EQ(router()->location(), QStringLiteral("/splash"));
  // The router leaves /splash only after currentUserProvider has been read and its check has
  // finished, so the test reads it and then waits for /home.
  container->read(currentUserProvider);
  ASSERT_TRUE(runUntil([&] { return router()->location() == QStringLiteral("/home"); }));

  router()->push(QStringLiteral("/login"));
  EXPECT_EQ(router()->location(), QStringLiteral("/home")) << "a signed-in user cannot open the sign-in screens";

  router()->push(QStringLiteral("/settings"));
  // Logging out sends the user to /signup and replaces the whole stack, so /settings is gone and
  // nothing can be popped.
  finished(container->readHolder(currentUserProvider)->logout());
  EXPECT_EQ(router()->location(), QStringLiteral("/signup"));
  EXPECT_FALSE(router()->canPop());
}

TEST_F(SessionNavigation, FirstStartWithoutSavedDataLandsOnSignUp)
{
  startApp();
  EXPECT_EQ(router()->location(), QStringLiteral("/splash"));
  container->read(currentUserProvider);
  ASSERT_TRUE(runUntil([&] { return router()->location() == QStringLiteral("/signup"); }));
  // The second argument to push becomes the page's extra, here the e-mail for the reset screen.
  router()->push(QStringLiteral("/forgot-password"), QStringLiteral("a@x.test"));
  EXPECT_EQ(router()->location(), QStringLiteral("/forgot-password"));
  EXPECT_EQ(router()->pages()->top()->extra, QStringLiteral("a@x.test"));
}

TEST_F(SessionNavigation, TappingTheSelectedTabReturnsItToItsFirstScreen)
{
  keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("tk"));
  peer.script(ScriptedReply::json(200, R"({"id":"u1"})"));
  startApp();
  container->read(currentUserProvider);
  ASSERT_TRUE(runUntil([&] { return router()->location() == QStringLiteral("/home"); }));
  // The view model is attached to the same container, so selectTab acts on the router read above.
  NavigationViewModel navigation;
  navigation.attach(*container);
  router()->go(QStringLiteral("/playlists/9"));
  navigation.selectTab(0);
  navigation.selectTab(2);
  EXPECT_EQ(router()->location(), QStringLiteral("/playlists/9"));
  // Selecting the tab that is already selected returns it to its root page, while coming back from
  // another tab kept /playlists/9.
  navigation.selectTab(2);
  EXPECT_EQ(router()->location(), QStringLiteral("/playlists"));
}

}  // namespace
