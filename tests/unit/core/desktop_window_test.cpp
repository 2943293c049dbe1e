/*
 * Checks DesktopWindow's set-up and event wiring against a fake window and tray that record what
 * is done to them. Set-up must call initialise and then setPreventClose, take the tray icon from
 * the assets folder, and install a Show, separator and Quit menu. The parameterised table fires
 * one signal per case and compares the window calls and menu pop-ups that follow.
 */
#include "core/desktop_window.h"

#include "support/fakes/fake_tray_icon.h"
#include "support/fakes/fake_window_controller.h"
#include "support/pending.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

struct DesktopWindowTest : ::testing::Test {
  FakeWindowController window;
  FakeTrayIcon tray;
  std::unique_ptr<DesktopWindow> desktop = finished(DesktopWindow::init(window, tray, QStringLiteral("/opt/orvane/assets")));
};

TEST_F(DesktopWindowTest, InitPreventsClosingAndSetsUpTheTray)
{
  EXPECT_EQ(window.calls, (QStringList{QStringLiteral("initialise"), QStringLiteral("setPreventClose")}));
  EXPECT_TRUE(window.preventClose);
  // The fixed relative path "assets/tray_icon.ico" is joined to the given root, so a root that
  // already ends in "assets" gives "/opt/orvane/assets/assets/tray_icon.ico".
  EXPECT_EQ(tray.iconPath, QStringLiteral("/opt/orvane/assets/assets/tray_icon.ico"));
  EXPECT_EQ(tray.toolTip, QStringLiteral("Orvane Music"));
  EXPECT_EQ(tray.menu, (QList<TrayMenuItem>{{QStringLiteral("show"), QStringLiteral("Show")},
                                            TrayMenuItem::separator(),
                                            {QStringLiteral("quit"), QStringLiteral("Quit")}}));
}

struct EventCase {
  const char* name;
  std::function<void(FakeWindowController&, FakeTrayIcon&)> fire;
  QStringList windowCalls;
  // Number of times the tray menu is expected to pop up after the event.
  int menuPopUps;
};

class DesktopWindowEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(DesktopWindowEvents, FollowTheEventTable)
{
  FakeWindowController window;
  FakeTrayIcon tray;
  auto desktop = finished(DesktopWindow::init(window, tray, QStringLiteral("/assets")));
  // Clearing the recorded calls drops initialise and setPreventClose, so only the fired event's
  // own calls are compared.
  window.calls.clear();
  GetParam().fire(window, tray);
  EXPECT_EQ(window.calls, GetParam().windowCalls);
  EXPECT_EQ(tray.menuPopUps, GetParam().menuPopUps);
}

// Closing the window minimises it instead of quitting, because close is prevented. A tray left
// click and the Show item both run show, restore and focus. Quit destroys the window, and an
// unknown item id causes no calls at all.
INSTANTIATE_TEST_SUITE_P(
    Events, DesktopWindowEvents,
    ::testing::Values(
        EventCase{"CloseRequestMinimises", [](auto& window, auto&) { Q_EMIT window.closeRequested(); },
                  {QStringLiteral("minimise")}, 0},
        EventCase{"LeftClickShowsRestoresAndFocuses", [](auto&, auto& tray) { Q_EMIT tray.leftMouseDown(); },
                  {QStringLiteral("show"), QStringLiteral("restore"), QStringLiteral("focus")}, 0},
        EventCase{"RightClickPopsUpTheMenu", [](auto&, auto& tray) { Q_EMIT tray.rightMouseDown(); }, {}, 1},
        EventCase{"ShowItem", [](auto&, auto& tray) { Q_EMIT tray.menuItemClicked(QStringLiteral("show")); },
                  {QStringLiteral("show"), QStringLiteral("restore"), QStringLiteral("focus")}, 0},
        EventCase{"QuitItemDestroysTheWindow",
                  [](auto&, auto& tray) { Q_EMIT tray.menuItemClicked(QStringLiteral("quit")); },
                  {QStringLiteral("destroy")}, 0},
        EventCase{"UnknownItemDoesNothing",
                  [](auto&, auto& tray) { Q_EMIT tray.menuItemClicked(QStringLiteral("other")); }, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
