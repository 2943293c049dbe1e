/*
 * Both hosts call this once the controller exists. Each plug-in gets its own registrar under the
 * name passed; the controller makes it on the first request and returns the same one after that.
 */
#pragma once

#include "plugins.h"

// Registers the seven plug-ins with the controller's registrars, in the fixed order.
inline void RegisterPlugins(OrvaneViewController* controller)
{
  // Because registrars are looked up by name, calling this twice hands each plug-in the registrar
  // it already had.
  SecureStoragePluginRegisterWithRegistrar(OrvaneViewControllerGetRegistrar(controller, "secure_storage"));
  AudioPlayerPluginRegisterWithRegistrar(OrvaneViewControllerGetRegistrar(controller, "audio_player"));
  PermissionsPluginRegisterWithRegistrar(OrvaneViewControllerGetRegistrar(controller, "permissions"));
  ScreenMetricsPluginRegisterWithRegistrar(OrvaneViewControllerGetRegistrar(controller, "screen_metrics"));
  TrayIconPluginRegisterWithRegistrar(OrvaneViewControllerGetRegistrar(controller, "tray_icon"));
  UrlOpenerPluginRegisterWithRegistrar(OrvaneViewControllerGetRegistrar(controller, "url_opener"));
  WindowControllerPluginRegisterWithRegistrar(OrvaneViewControllerGetRegistrar(controller, "window_controller"));
}
