#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace orvane {

class UrlOpener;

// Starts a program of the desktop's by name (looked up on the search path) with its arguments;
// false when there is no such program or it cannot be started.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
bool startInstalledProgram(const QString& program, const QStringList& arguments);

enum class DesktopKind { Windows, Linux };
DesktopKind thisDesktop();

// The system's Bluetooth settings, so the user can connect headphones or speakers. Windows opens
// its settings page by address; a Linux desktop has no such address, so the settings programs of
// the common desktops are tried in turn. Returns whether something opened; a failure that threw
// is written to the diagnostic log.
bool openBluetoothSettings(UrlOpener& opener, DesktopKind desktop = thisDesktop(),
                           const ProgramStarter& start = startInstalledProgram);

}  // namespace orvane
