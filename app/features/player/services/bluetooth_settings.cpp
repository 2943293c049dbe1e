/*
 * Opens the system Bluetooth settings. On Windows the settings address goes to the UrlOpener; on
 * Linux a fixed list of settings programs is tried in order through the ProgramStarter until one
 * starts. Thrown exceptions are logged and reported as false.
 */
#include "bluetooth_settings.h"

#include "core/platform/url_opener.h"
#include "core/utils/diagnostics.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <exception>

namespace orvane {

namespace {

struct SettingsProgram {
  QString program;
  QStringList arguments;
};

// GNOME, the stand-alone Bluetooth manager, KDE Plasma 6 and 5.
const QList<SettingsProgram>& linuxSettingsPrograms()
{
  // The order sets priority: the first program that starts wins and the rest are not tried.
  static const QList<SettingsProgram> programs{
      {QStringLiteral("gnome-control-center"), {QStringLiteral("bluetooth")}},
      {QStringLiteral("blueman-manager"), {}},
      {QStringLiteral("kcmshell6"), {QStringLiteral("kcm_bluetooth")}},
      {QStringLiteral("kcmshell5"), {QStringLiteral("bluedevilglobal")}},
  };
  return programs;
}

}  // namespace

bool startInstalledProgram(const QString& program, const QStringList& arguments)
{
  const QString path = QStandardPaths::findExecutable(program);
  // An empty path short-circuits, so startDetached is never called when the program is not on the
  // search path.
  return !path.isEmpty() && QProcess::startDetached(path, arguments);
}

DesktopKind thisDesktop()
{
#if defined(Q_OS_WIN)
  return DesktopKind::Windows;
#else
  return DesktopKind::Linux;
#endif
}

bool openBluetoothSettings(UrlOpener& opener, DesktopKind desktop, const ProgramStarter& start)
{
  try {
    if (desktop == DesktopKind::Windows)
      return opener.open(QUrl(QStringLiteral("ms-settings:bluetooth")));
    for (const SettingsProgram& settings : linuxSettingsPrograms()) {
      // A starter returning false, whether the program is absent or fails to launch, moves on to
      // the next entry.
      if (start(settings.program, settings.arguments))
        return true;
    }
    return false;
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not open Bluetooth settings: "), QString::fromUtf8(error.what()));
    return false;
  }
}

}  // namespace orvane
