#pragma once

#include <windows.h>

#include <functional>

namespace orvane {

enum class MediaKey { PlayPause, Play, Pause, Stop, Next, Previous };

// The keyboard's media keys for a top-level window on Windows: while the window is active they
// arrive as WM_APPCOMMAND; while another window has the focus they are taken as global hot keys,
// given back when the window is active again (so other players get them only then, as on the
// other systems). Plain Win32, so that the host test can run it under Wine.
class MediaKeysWin32 {
public:
  explicit MediaKeysWin32(std::function<void(MediaKey)> onKey);
  ~MediaKeysWin32();
  MediaKeysWin32(const MediaKeysWin32&) = delete;
  MediaKeysWin32& operator=(const MediaKeysWin32&) = delete;

  // Offered every message of the top-level window; true when it was a media key.
  bool handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // How many of the media keys are held as hot keys now.
  int hotKeysHeld() const { return hotKeysHeld_; }

private:
  void takeHotKeys(HWND window);
  void releaseHotKeys();

  std::function<void(MediaKey)> onKey_;
  HWND hotKeyWindow_ = nullptr;
  int hotKeysHeld_ = 0;
};

}  // namespace orvane
