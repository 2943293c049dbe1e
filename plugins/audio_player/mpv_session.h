#pragma once

#include "mpv_library.h"

#include <cstdint>
#include <initializer_list>

namespace orvane {

// One libmpv player set up to play audio and nothing else: no video, no on-screen display, none of
// the user's mpv configuration or scripts, no key bindings, no terminal. Plain C++ over libmpv's C
// interface, so the same file builds for Windows. Every call returns at once; results and changes
// arrive as events, announced through the wakeup function from one of libmpv's threads.
class MpvSession {
public:
  using Wakeup = void (*)(void* context);

  // Loads libmpv unless it is loaded already (see MpvLibrary). Throws std::runtime_error when
  // libmpv cannot be loaded or started.
  MpvSession(Wakeup wakeup, void* context);
  ~MpvSession();
  MpvSession(const MpvSession&) = delete;
  MpvSession& operator=(const MpvSession&) = delete;

  // A command whose reply comes back as MPV_EVENT_COMMAND_REPLY carrying tag.
  void command(std::uint64_t tag, std::initializer_list<const char*> arguments);
  // "loadfile" with its arguments named: libmpv 0.38 put an index before the options, so the
  // options given by position would be read as an index by the newer libmpv shipped on Windows.
  // Returns libmpv's error code when the command is refused at once (no reply follows then).
  int loadFile(std::uint64_t tag, const char* url, const char* flags, const char* options);
  void setFlag(const char* name, bool value);
  void setNumber(const char* name, double value);
  void setText(const char* name, const char* value);
  // The property's value arrives as MPV_EVENT_GET_PROPERTY_REPLY carrying tag, with an error when
  // it has none.
  void query(std::uint64_t tag, const char* name, mpv_format format);
  // Changes of the property arrive as MPV_EVENT_PROPERTY_CHANGE carrying tag.
  void observe(std::uint64_t tag, const char* name, mpv_format format);
  // The next waiting event, or one of id MPV_EVENT_NONE when there is none. It stays valid until
  // the next call.
  const mpv_event& nextEvent();
  const char* errorText(int error) const { return mpv_.errorString(error); }

private:
  const MpvLibrary& mpv_;
  mpv_handle* handle_ = nullptr;
};

}  // namespace orvane
