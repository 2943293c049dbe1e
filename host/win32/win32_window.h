#pragma once

#include <windows.h>

#include <string>

#include "window_geometry.h"

// A top-level window with one child content window (the engine's view), DPI-aware creation, the
// system's dark title bar and a message handler that derived windows extend.
class Win32Window {
public:
  Win32Window();
  virtual ~Win32Window();

  // Creates the window at origin with size, both in logical pixels, hidden. Returns false when
  // the system refuses it or OnCreate fails.
  bool Create(const std::wstring& title, HostPoint origin, HostSize size);
  void Destroy();

  void SetChildContent(HWND content);
  HWND GetHandle() const { return window_handle_; }
  void SetQuitOnClose(bool quit_on_close) { quit_on_close_ = quit_on_close; }
  RECT GetClientArea() const;

protected:
  virtual LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  virtual bool OnCreate();
  virtual void OnDestroy();

private:
  friend class WindowClassRegistrar;

  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  static Win32Window* GetThisFromHandle(HWND window) noexcept;
  // Sizes the child content to the whole client area.
  void FitChildContent();
  void UpdateTheme(HWND window);

  HWND window_handle_ = nullptr;
  HWND child_content_ = nullptr;
  bool quit_on_close_ = false;
};
