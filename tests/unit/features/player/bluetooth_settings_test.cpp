/*
 * Tests opening the system Bluetooth settings: on Windows through a URL opener, returning its
 * answer and logging when it throws, and on Linux by launching known programs in turn until one
 * starts.
 */
#include "core/platform/url_opener.h"
#include "features/player/services/bluetooth_settings.h"

#include "support/fakes/diagnostics_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Records each opened URL and answers as set, or throws when asked to.
struct RecordingOpener final : UrlOpener {
  QList<QUrl> opened;
  bool answer = true;
  bool throws = false;
  bool open(const QUrl& url) override
  {
    if (throws)
      throw std::runtime_error("no handler");
    opened << url;
    return answer;
  }
};

TEST(BluetoothSettings, WindowsOpensItsSettingsPageAndReportsTheAnswer)
{
  RecordingOpener opener;
  EXPECT_TRUE(openBluetoothSettings(opener, DesktopKind::Windows));
  EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("ms-settings:bluetooth"))});
  opener.answer = false;
  EXPECT_FALSE(openBluetoothSettings(opener, DesktopKind::Windows));

  opener.throws = true;
  DiagnosticsCapture log;
  EXPECT_FALSE(openBluetoothSettings(opener, DesktopKind::Windows));
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("Could not open Bluetooth settings: no handler")});
}

TEST(BluetoothSettings, LinuxTriesTheDesktopsSettingsProgramsInTurn)
{
  RecordingOpener opener;
  QStringList tried;
  // Only blueman-manager starts, so the tries stop after the second program and no URL is opened.
  const auto onlyBlueman = [&](const QString& program, const QStringList& arguments) {
    tried << (program + u' ' + arguments.join(u' ')).trimmed();
    return program == QStringLiteral("blueman-manager");
  };
  EXPECT_TRUE(openBluetoothSettings(opener, DesktopKind::Linux, onlyBlueman));
  EXPECT_EQ(tried, (QStringList{QStringLiteral("gnome-control-center bluetooth"), QStringLiteral("blueman-manager")}));
  EXPECT_TRUE(opener.opened.isEmpty());

  tried.clear();
  // When no program starts, all four are tried and the result is false.
  EXPECT_FALSE(openBluetoothSettings(opener, DesktopKind::Linux, [&](const QString& program, const QStringList&) {
    tried << program;
    return false;
  }));
  EXPECT_EQ(tried.size(), 4) << "every known program was tried";
}

}  // namespace
