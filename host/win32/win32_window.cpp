#include "win32_window.h"

#include <dwmapi.h>

#include "resource.h"

namespace {

// Immersive dark mode; older SDK headers do not name it.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr const wchar_t kWindowClassName[] = L"ORVANE_MUSIC_WINDOW";
constexpr const wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kThemeValue[] = L"AppsUseLightTheme";

int g_active_window_count = 0;

using EnableNonClientDpiScaling = BOOL __stdcall(HWND);

// Lets the title bar and borders follow the monitor's DPI on systems that offer it.
void EnableFullDpiSupportIfAvailable(HWND window)
{
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (!user32)
    return;
  auto* enable = reinterpret_cast<EnableNonClientDpiScaling*>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable)
    enable(window);
  FreeLibrary(user32);
}

}  // namespace

// Registers the window class once per process and unregisters it when the last window is gone.
class WindowClassRegistrar {
public:
  static WindowClassRegistrar& Instance()
  {
    static WindowClassRegistrar instance;
    return instance;
  }

  const wchar_t* GetWindowClass()
  {
    if (!registered_) {
      WNDCLASSW window_class{};
      window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
      window_class.lpszClassName = kWindowClassName;
      window_class.style = CS_HREDRAW | CS_VREDRAW;
      window_class.hInstance = GetModuleHandle(nullptr);
      window_class.hIcon = LoadIcon(window_class.hInstance, MAKEINTRESOURCE(IDI_APP_ICON));
      window_class.lpfnWndProc = Win32Window::WndProc;
      RegisterClassW(&window_class);
      registered_ = true;
    }
    return kWindowClassName;
  }

  void UnregisterWindowClass()
  {
    UnregisterClassW(kWindowClassName, nullptr);
    registered_ = false;
  }

private:
  bool registered_ = false;
};

Win32Window::Win32Window() { ++g_active_window_count; }

Win32Window::~Win32Window()
{
  --g_active_window_count;
  Destroy();
}

bool Win32Window::Create(const std::wstring& title, HostPoint origin, HostSize size)
{
  Destroy();
  const wchar_t* window_class = WindowClassRegistrar::Instance().GetWindowClass();

  const POINT target_point{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  HMONITOR monitor = MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
  UINT dpi_x = 96;
  UINT dpi_y = 96;
  // GetDpiForMonitor lives in Shcore; the monitor's DPI is what the window is scaled by.
  using GetDpiForMonitorFunction = HRESULT __stdcall(HMONITOR, int, UINT*, UINT*);
  if (HMODULE shcore = LoadLibraryA("Shcore.dll")) {
    auto* get_dpi = reinterpret_cast<GetDpiForMonitorFunction*>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    if (get_dpi)
      get_dpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &dpi_x, &dpi_y);
    FreeLibrary(shcore);
  }
  const HostRect frame = ScaleToDpi(origin, size, dpi_x);

  HWND window = CreateWindowW(window_class, title.c_str(), WS_OVERLAPPEDWINDOW, frame.x, frame.y, frame.width,
                              frame.height, nullptr, nullptr, GetModuleHandle(nullptr), this);
  if (!window)
    return false;
  UpdateTheme(window);
  return OnCreate();
}

void Win32Window::Destroy()
{
  OnDestroy();
  if (window_handle_) {
    DestroyWindow(window_handle_);
    window_handle_ = nullptr;
  }
  if (g_active_window_count == 0)
    WindowClassRegistrar::Instance().UnregisterWindowClass();
}

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
  if (message == WM_NCCREATE) {
    auto* create_struct = reinterpret_cast<CREATESTRUCT*>(lparam);
    SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create_struct->lpCreateParams));
    auto* that = static_cast<Win32Window*>(create_struct->lpCreateParams);
    EnableFullDpiSupportIfAvailable(window);
    that->window_handle_ = window;
  } else if (Win32Window* that = GetThisFromHandle(window)) {
    return that->MessageHandler(window, message, wparam, lparam);
  }
  return DefWindowProc(window, message, wparam, lparam);
}

LRESULT Win32Window::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
  switch (message) {
  case WM_DESTROY:
    // The content goes with the window: nothing may reach it from here on.
    window_handle_ = nullptr;
    child_content_ = nullptr;
    Destroy();
    if (quit_on_close_)
      PostQuitMessage(0);
    return 0;

  case WM_DPICHANGED: {
    auto* suggested = reinterpret_cast<RECT*>(lparam);
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  case WM_SIZE:
    // A minimised window has an empty client area; the content keeps its size until restored.
    if (wparam != SIZE_MINIMIZED)
      FitChildContent();
    return 0;

  case WM_ACTIVATE:
    if (child_content_)
      SetFocus(child_content_);
    return 0;

  case WM_DWMCOLORIZATIONCOLORCHANGED:
    UpdateTheme(window);
    return 0;

  case WM_SETTINGCHANGE:
  case WM_FONTCHANGE:
  case WM_DISPLAYCHANGE:
    // The system sends these to top-level windows only; the content (the engine's Qt window)
    // needs them to follow changes of theme, fonts and screens.
    if (child_content_)
      SendMessage(child_content_, message, wparam, lparam);
    break;
  }
  // WM_NCDESTROY still comes after WM_DESTROY has cleared the window's handle.
  return DefWindowProc(window, message, wparam, lparam);
}

bool Win32Window::OnCreate() { return true; }

void Win32Window::OnDestroy() {}

Win32Window* Win32Window::GetThisFromHandle(HWND window) noexcept
{
  return reinterpret_cast<Win32Window*>(GetWindowLongPtr(window, GWLP_USERDATA));
}

void Win32Window::SetChildContent(HWND content)
{
  child_content_ = content;
  // Already the parent when the content was embedded through its toolkit; then this changes nothing.
  if (GetParent(content) != window_handle_)
    SetParent(content, window_handle_);
  FitChildContent();
  SetFocus(child_content_);
}

void Win32Window::FitChildContent()
{
  if (!child_content_)
    return;
  const RECT area = GetClientArea();
  MoveWindow(child_content_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

RECT Win32Window::GetClientArea() const
{
  RECT area{};
  GetClientRect(window_handle_, &area);
  return area;
}

void Win32Window::UpdateTheme(HWND window)
{
  DWORD light_mode = 0;
  DWORD light_mode_size = sizeof(light_mode);
  const LSTATUS result = RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kThemeValue, RRF_RT_REG_DWORD, nullptr,
                                      &light_mode, &light_mode_size);
  if (result == ERROR_SUCCESS) {
    const BOOL enable_dark_mode = light_mode == 0;
    DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &enable_dark_mode, sizeof(enable_dark_mode));
  }
}
