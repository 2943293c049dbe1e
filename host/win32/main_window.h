#pragma once

#include "win32_window.h"

#include "orvane/engine.h"

#include <memory>

// The program's window: it hosts the engine's view as its only child content.
class MainWindow : public Win32Window {
public:
  explicit MainWindow(OrvaneProject* project);
  ~MainWindow() override;

protected:
  bool OnCreate() override;
  void OnDestroy() override;
  LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
  static void ShowOnFirstFrame(void* window);

  OrvaneProject* project_;
  OrvaneViewController* controller_ = nullptr;
};
