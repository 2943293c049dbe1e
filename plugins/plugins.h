/*
 * Declares the C entry points the host looks up by name, one for each plug-in. Each takes the
 * host's registrar and adds that plug-in's services to it. The export macro turns them into
 * exports while the plug-ins are built and into imports when the host uses them.
 */
#pragma once

// The registration functions of the seven native plug-ins, in the order the host calls them.
#include "plugin_export.h"

#ifdef __cplusplus
extern "C" {
#endif

ORVANE_PLUGIN_EXPORT void SecureStoragePluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar);
ORVANE_PLUGIN_EXPORT void AudioPlayerPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar);
ORVANE_PLUGIN_EXPORT void PermissionsPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar);
ORVANE_PLUGIN_EXPORT void ScreenMetricsPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar);
ORVANE_PLUGIN_EXPORT void TrayIconPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar);
ORVANE_PLUGIN_EXPORT void UrlOpenerPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar);
ORVANE_PLUGIN_EXPORT void WindowControllerPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
