#include "mpv_library.h"

#include <stdexcept>
#include <string>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace orvane {

namespace {

// The library of the client interface's major version these headers describe.
#if defined(_WIN32)
const std::string libraryName = "libmpv-" + std::to_string(MPV_CLIENT_API_VERSION >> 16) + ".dll";
#else
const std::string libraryName = "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16);
#endif

class Loaded {
public:
  Loaded()
  {
#if defined(_WIN32)
    handle_ = LoadLibraryA(libraryName.c_str());
    if (!handle_)
      throw std::runtime_error(libraryName + " is missing (error " + std::to_string(GetLastError()) + ")");
#else
    // Never unloaded: libmpv's threads may outlive any one player.
    handle_ = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
      throw std::runtime_error(dlerror());
#endif
  }

  template <class Function>
  void find(Function& function, const char* name) const
  {
#if defined(_WIN32)
    auto* address = reinterpret_cast<void*>(GetProcAddress(handle_, name));
#else
    void* address = dlsym(handle_, name);
#endif
    if (!address)
      throw std::runtime_error(libraryName + " has no " + name);
    function = reinterpret_cast<Function>(address);
  }

private:
#if defined(_WIN32)
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
};

MpvLibrary found()
{
  const Loaded library;
  MpvLibrary mpv{};
  library.find(mpv.create, "mpv_create");
  library.find(mpv.initialize, "mpv_initialize");
  library.find(mpv.terminateDestroy, "mpv_terminate_destroy");
  library.find(mpv.setOptionString, "mpv_set_option_string");
  library.find(mpv.setWakeupCallback, "mpv_set_wakeup_callback");
  library.find(mpv.commandAsync, "mpv_command_async");
  library.find(mpv.commandNodeAsync, "mpv_command_node_async");
  library.find(mpv.setPropertyAsync, "mpv_set_property_async");
  library.find(mpv.getPropertyAsync, "mpv_get_property_async");
  library.find(mpv.observeProperty, "mpv_observe_property");
  library.find(mpv.waitEvent, "mpv_wait_event");
  library.find(mpv.errorString, "mpv_error_string");
  return mpv;
}

}  // namespace

const MpvLibrary& MpvLibrary::load()
{
  // A static of a function is made once, by whichever thread comes first; one whose making threw
  // is made again on the next call.
  static const MpvLibrary library = found();
  return library;
}

}  // namespace orvane
