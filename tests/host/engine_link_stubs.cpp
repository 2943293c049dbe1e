// Stands in for the engine and plug-in DLLs when the Windows host is linked here: the real ones
// need a Windows build of Qt. Built as one DLL through the headers' own export declarations, so the
// host imports every function as it does from the real ones, and a call the host makes that the
// headers do not match ends in an unresolved import. Nothing here ever runs.
#include "orvane/engine.h"
#include "plugins.h"

OrvaneProject* OrvaneProjectCreate(const char*) { return nullptr; }
void OrvaneProjectSetEntryPointArguments(OrvaneProject*, int, const char* const*) {}
const char* OrvaneProjectAssetFolder(const OrvaneProject*) { return nullptr; }
const char* OrvaneProjectModulePath(const OrvaneProject*) { return nullptr; }
void OrvaneProjectDestroy(OrvaneProject*) {}

OrvaneViewController* OrvaneViewControllerCreate(int, int, const OrvaneProject*) { return nullptr; }
void OrvaneViewControllerDestroy(OrvaneViewController*) {}
uintptr_t OrvaneViewControllerGetNativeWindow(OrvaneViewController*) { return 0; }
bool OrvaneViewControllerEmbedInWindow(OrvaneViewController*, uintptr_t) { return false; }
OrvanePluginRegistrar* OrvaneViewControllerGetRegistrar(OrvaneViewController*, const char*) { return nullptr; }
void OrvaneViewControllerSetNextFrameCallback(OrvaneViewController*, OrvaneFrameCallback, void*) {}
void OrvaneViewControllerForceRedraw(OrvaneViewController*) {}
bool OrvaneViewControllerHandleTopLevelWindowMessage(OrvaneViewController*, void*, uint32_t, uintptr_t, intptr_t,
                                                     intptr_t*)
{
  return false;
}
void OrvaneEngineReloadSystemFonts(OrvaneViewController*) {}
void OrvaneEngineReopenOutputStreams(void) {}
void OrvaneViewControllerSetTopLevelWindow(OrvaneViewController*, const char*, int, int, int, int) {}
void OrvaneViewControllerShow(OrvaneViewController*) {}
int OrvaneEngineRunLoop(OrvaneViewController*) { return 0; }
int OrvaneEngineGetDpiForPoint(OrvaneViewController*, int, int) { return 96; }

void SecureStoragePluginRegisterWithRegistrar(OrvanePluginRegistrar*) {}
void AudioPlayerPluginRegisterWithRegistrar(OrvanePluginRegistrar*) {}
void PermissionsPluginRegisterWithRegistrar(OrvanePluginRegistrar*) {}
void ScreenMetricsPluginRegisterWithRegistrar(OrvanePluginRegistrar*) {}
void TrayIconPluginRegisterWithRegistrar(OrvanePluginRegistrar*) {}
void UrlOpenerPluginRegisterWithRegistrar(OrvanePluginRegistrar*) {}
void WindowControllerPluginRegisterWithRegistrar(OrvanePluginRegistrar*) {}
