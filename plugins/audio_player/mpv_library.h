#pragma once

#include <mpv/client.h>

namespace orvane {

// The functions of libmpv that the player calls, found in the library at run time. Linked, the
// library and the FFmpeg libraries it pulls in (about two hundred) would be loaded with the
// program, before its window could show; looked up, they load when the audio engine starts.
// Plain C++ over the system's loader, so the same file builds for Windows.
struct MpvLibrary {
  decltype(&mpv_create) create;
  decltype(&mpv_initialize) initialize;
  decltype(&mpv_terminate_destroy) terminateDestroy;
  decltype(&mpv_set_option_string) setOptionString;
  decltype(&mpv_set_wakeup_callback) setWakeupCallback;
  decltype(&mpv_command_async) commandAsync;
  decltype(&mpv_command_node_async) commandNodeAsync;
  decltype(&mpv_set_property_async) setPropertyAsync;
  decltype(&mpv_get_property_async) getPropertyAsync;
  decltype(&mpv_observe_property) observeProperty;
  decltype(&mpv_wait_event) waitEvent;
  decltype(&mpv_error_string) errorString;

  // Loads the library on the first call, from any thread; later calls return the same functions.
  // Throws std::runtime_error, saying what is missing, when the library or a function is not
  // there; the next call tries again.
  static const MpvLibrary& load();
};

}  // namespace orvane
