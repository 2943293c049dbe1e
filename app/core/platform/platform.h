#pragma once

namespace orvane {

class AudioPlayer;
class Clipboard;
class FileChooser;
class HostName;
class Permissions;
class PreferencesStore;
class ScreenMetrics;
class SecureKeyStore;
class StandardFolders;
class TrayIcon;
class UrlOpener;
class WindowController;

// The platform services of this run: the plug-ins' and the module's own desktop ones in the
// application, fakes in tests. They live for the whole run.
struct Platform {
  PreferencesStore* preferences = nullptr;
  SecureKeyStore* secureKeyStore = nullptr;
  StandardFolders* standardFolders = nullptr;
  AudioPlayer* audioPlayer = nullptr;
  FileChooser* fileChooser = nullptr;
  UrlOpener* urlOpener = nullptr;
  Clipboard* clipboard = nullptr;
  WindowController* windowController = nullptr;
  TrayIcon* trayIcon = nullptr;
  HostName* hostName = nullptr;
  Permissions* permissions = nullptr;
  ScreenMetrics* screenMetrics = nullptr;
};

}  // namespace orvane
