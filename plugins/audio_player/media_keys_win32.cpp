#include "media_keys_win32.h"

#include <iterator>
#include <utility>
#include <optional>

namespace orvane {

namespace {

struct KeyBinding {
  UINT virtualKey;
  short appCommand;
  MediaKey key;
};

// The hot-key id of each key is its index here.
constexpr KeyBinding kBindings[] = {
    {VK_MEDIA_PLAY_PAUSE, APPCOMMAND_MEDIA_PLAY_PAUSE, MediaKey::PlayPause},
    {VK_MEDIA_NEXT_TRACK, APPCOMMAND_MEDIA_NEXTTRACK, MediaKey::Next},
    {VK_MEDIA_PREV_TRACK, APPCOMMAND_MEDIA_PREVIOUSTRACK, MediaKey::Previous},
    {VK_MEDIA_STOP, APPCOMMAND_MEDIA_STOP, MediaKey::Stop},
};
// Keyboards and remote controls that have them send these as commands only.
constexpr KeyBinding kCommandOnly[] = {
    {0, APPCOMMAND_MEDIA_PLAY, MediaKey::Play},
    {0, APPCOMMAND_MEDIA_PAUSE, MediaKey::Pause},
};

std::optional<MediaKey> KeyOfCommand(short command)
{
  for (const KeyBinding& binding : kBindings) {
    if (binding.appCommand == command)
      return binding.key;
  }
  for (const KeyBinding& binding : kCommandOnly) {
    if (binding.appCommand == command)
      return binding.key;
  }
  return std::nullopt;
}

}  // namespace

MediaKeysWin32::MediaKeysWin32(std::function<void(MediaKey)> onKey) : onKey_(std::move(onKey)) {}

MediaKeysWin32::~MediaKeysWin32() { releaseHotKeys(); }

bool MediaKeysWin32::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
  switch (message) {
  case WM_APPCOMMAND:
    if (const std::optional<MediaKey> key = KeyOfCommand(GET_APPCOMMAND_LPARAM(lparam))) {
      onKey_(*key);
      *result = TRUE;  // handled: not passed on to the shell
      return true;
    }
    return false;
  case WM_HOTKEY:
    if (wparam < std::size(kBindings)) {
      onKey_(kBindings[wparam].key);
      *result = 0;
      return true;
    }
    return false;
  case WM_ACTIVATE:
    if (LOWORD(wparam) == WA_INACTIVE)
      takeHotKeys(window);
    else
      releaseHotKeys();
    return false;  // the window goes on handling its activation
  case WM_DESTROY:
    releaseHotKeys();
    return false;
  }
  return false;
}

void MediaKeysWin32::takeHotKeys(HWND window)
{
  releaseHotKeys();
  hotKeyWindow_ = window;
  for (size_t id = 0; id < std::size(kBindings); ++id) {
    // Another program may hold a key already; the others still work.
    if (RegisterHotKey(window, static_cast<int>(id), MOD_NOREPEAT, kBindings[id].virtualKey))
      ++hotKeysHeld_;
  }
}

void MediaKeysWin32::releaseHotKeys()
{
  if (!hotKeyWindow_)
    return;
  for (size_t id = 0; id < std::size(kBindings); ++id)
    UnregisterHotKey(hotKeyWindow_, static_cast<int>(id));
  hotKeyWindow_ = nullptr;
  hotKeysHeld_ = 0;
}

}  // namespace orvane
