// The interfaces' destructors live here so that their type information and meta-objects exist
// once, in this library, for the module and the plug-ins alike.
#include "audio_player.h"
#include "clipboard.h"
#include "file_chooser.h"
#include "host_name.h"
#include "permissions.h"
#include "preferences_store.h"
#include "screen_metrics.h"
#include "secure_key_store.h"
#include "standard_folders.h"
#include "tray_icon.h"
#include "url_opener.h"
#include "window_controller.h"

namespace orvane {

AudioPlayer::~AudioPlayer() = default;
Clipboard::~Clipboard() = default;
FileChooser::~FileChooser() = default;
HostName::~HostName() = default;
Permissions::~Permissions() = default;
PreferencesStore::~PreferencesStore() = default;
ScreenMetrics::~ScreenMetrics() = default;
SecureKeyStore::~SecureKeyStore() = default;
StandardFolders::~StandardFolders() = default;
TrayIcon::~TrayIcon() = default;
UrlOpener::~UrlOpener() = default;
WindowController::~WindowController() = default;

}  // namespace orvane
