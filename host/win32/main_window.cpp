#include "main_window.h"

#include "ending_requests.h"
#include "host_plugins.h"

#include <cstdio>

MainWindow::MainWindow(OrvaneProject* project) : project_(project) {}

// A window whose creation failed half-way still holds a controller.
MainWindow::~MainWindow() { OnDestroy(); }

bool MainWindow::OnCreate()
{
  if (!Win32Window::OnCreate())
    return false;

  const RECT frame = GetClientArea();
  controller_ = OrvaneViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, project_);
  // A controller without a view is as unusable as none: the window is never shown either way.
  const auto view = controller_ ? reinterpret_cast<HWND>(OrvaneViewControllerGetNativeWindow(controller_)) : nullptr;
  if (!view) {
    std::fputs("Failed to create view controller.\n", stderr);
    return false;
  }
  RegisterPlugins(controller_);
  // The engine makes its view a visible child of this window (through Qt, so that Qt knows);
  // from then on this window keeps it filling the client area.
  if (!OrvaneViewControllerEmbedInWindow(controller_, reinterpret_cast<uintptr_t>(GetHandle())))
    return false;
  SetChildContent(view);

  OrvaneViewControllerSetNextFrameCallback(controller_, &MainWindow::ShowOnFirstFrame, this);
  // The engine may have rendered its first frame before the callback was set.
  OrvaneViewControllerForceRedraw(controller_);
  return true;
}

void MainWindow::OnDestroy()
{
  if (controller_) {
    OrvaneViewControllerDestroy(controller_);
    controller_ = nullptr;
  }
  Win32Window::OnDestroy();
}

LRESULT MainWindow::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
  switch (message) {
  case WM_QUERYENDSESSION:
    // Nothing here holds a session up: what the program keeps is written as it changes.
    return TRUE;
  case WM_ENDSESSION:
    // The system ends the process once this returns, so the shutdown of "Quit" runs now.
    if (wparam)
      DestroyWindow(window);
    return 0;
  case kEndRequested:
    DestroyWindow(window);
    return 0;
  }
  if (controller_) {
    intptr_t result = 0;
    if (OrvaneViewControllerHandleTopLevelWindowMessage(controller_, window, message, wparam, lparam, &result))
      return result;
  }
  if (message == WM_FONTCHANGE && controller_)
    OrvaneEngineReloadSystemFonts(controller_);
  return Win32Window::MessageHandler(window, message, wparam, lparam);
}

void MainWindow::ShowOnFirstFrame(void* window)
{
  ShowWindow(static_cast<MainWindow*>(window)->GetHandle(), SW_SHOWNORMAL);
}
