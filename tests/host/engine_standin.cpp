// Stands in for the engine and plug-in DLLs, so the Windows host can be linked here and run under
// Wine: the real ones need a Windows build of Qt. Built as one DLL through the headers' own export
// declarations, so the host imports every function as it does from the real ones.
//
// It behaves as the embedding interface describes, with plain Win32: the view is a window of its
// own, made a child by EmbedInWindow, and the next-frame callback runs after the view's next
// paint (or, while the view is not on screen, when the loop turns, as the engine does). Every call the host makes is written, one line each, to the file named by
// ORVANE_STANDIN_LOG (UTF-8; arguments as hexadecimal UTF-8, so any text survives the log).
// ORVANE_STANDIN_FAIL=no-controller or no-view makes the matching call fail as the engine does
// without its application module.
#include "audio_player/media_keys_win32.h"
#include "orvane/engine.h"
#include "plugins.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

struct OrvaneProject {
  std::string dataFolder;
};

struct OrvaneViewController {
  HWND view = nullptr;
  OrvaneFrameCallback frameCallback = nullptr;
  void* frameData = nullptr;
};

struct OrvanePluginRegistrar {};

namespace {

constexpr wchar_t kViewClass[] = L"ORVANE_STANDIN_VIEW";

OrvanePluginRegistrar g_registrar;
// The audio player plug-in's media keys, as the real plug-in registers them: offered every
// top-level message.
std::unique_ptr<orvane::MediaKeysWin32> g_mediaKeys;

void Log(const char* format, ...)
{
  static FILE* file = [] {
    const char* path = std::getenv("ORVANE_STANDIN_LOG");
    return path ? std::fopen(path, "ab") : nullptr;  // binary: lines end in \n alone
  }();
  if (!file)
    return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(file, format, arguments);
  va_end(arguments);
  std::fputc('\n', file);
  std::fflush(file);
}

bool FailureIs(const char* mode)
{
  const char* failure = std::getenv("ORVANE_STANDIN_FAIL");
  return failure && std::strcmp(failure, mode) == 0;
}

std::string Hex(const char* text)
{
  std::string hex;
  char digits[3];
  for (const char* c = text; *c; ++c) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(*c));
    hex += digits;
  }
  return hex.empty() ? "-" : hex;
}

// The dark title bar is asked for with DwmSetWindowAttribute, which Wine accepts without effect:
// the host's import of it is pointed here so the request can be logged.
using DwmSetWindowAttributeFunction = HRESULT WINAPI(HWND, DWORD, LPCVOID, DWORD);
DwmSetWindowAttributeFunction* g_dwmSetWindowAttribute = nullptr;

HRESULT WINAPI LoggedDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
  Log("DwmSetWindowAttribute %lu %d", attribute, size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1);
  return g_dwmSetWindowAttribute(window, attribute, value, size);
}

void RedirectHostImport(const char* dll, const char* function, void* replacement, void** original)
{
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name; ++module) {
    if (_stricmp(reinterpret_cast<const char*>(base + module->Name), dll) != 0)
      continue;
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; name->u1.AddressOfData; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
        continue;
      const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0)
        continue;
      DWORD protection = 0;
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
      *original = reinterpret_cast<void*>(slot->u1.Function);
      slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
    }
  }
}

// As the engine does for a view that is not on screen, whose next frame is the one after it is
// shown: ForceRedraw then runs the callback when the loop turns.
constexpr UINT kFrameOffScreen = WM_APP + 1;

void RunFrameCallback(HWND view, OrvaneViewController* controller, const char* how)
{
  if (!controller || !controller->frameCallback)
    return;
  const HWND top = GetAncestor(view, GA_ROOT);
  Log("Frame %s top-level-visible=%d", how, IsWindowVisible(top) ? 1 : 0);
  const OrvaneFrameCallback callback = std::exchange(controller->frameCallback, nullptr);
  callback(controller->frameData);
  Log("AfterFrameCallback top-level-visible=%d", IsWindowVisible(top) ? 1 : 0);
}

LRESULT CALLBACK ViewProc(HWND view, UINT message, WPARAM wparam, LPARAM lparam)
{
  auto* controller = reinterpret_cast<OrvaneViewController*>(GetWindowLongPtrW(view, GWLP_USERDATA));
  switch (message) {
  case WM_PAINT: {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(view, &paint);
    FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    EndPaint(view, &paint);
    RunFrameCallback(view, controller, "painted");
    return 0;
  }
  case kFrameOffScreen:
    RunFrameCallback(view, controller, "off-screen");
    return 0;
  case WM_SIZE:
    Log("ViewSize %d %d", LOWORD(lparam), HIWORD(lparam));
    return 0;
  }
  return DefWindowProcW(view, message, wparam, lparam);
}

}  // namespace

OrvaneProject* OrvaneProjectCreate(const char* data_folder)
{
  RedirectHostImport("dwmapi.dll", "DwmSetWindowAttribute", reinterpret_cast<void*>(&LoggedDwmSetWindowAttribute),
                     reinterpret_cast<void**>(&g_dwmSetWindowAttribute));
  Log("ProjectCreate %s", Hex(data_folder).c_str());
  return new OrvaneProject{data_folder};
}

void OrvaneProjectSetEntryPointArguments(OrvaneProject*, int argc, const char* const* argv)
{
  std::string line = "Arguments " + std::to_string(argc);
  for (int i = 0; i < argc; ++i)
    line += " " + Hex(argv[i]);
  Log("%s", line.c_str());
}

const char* OrvaneProjectAssetFolder(const OrvaneProject*) { return "orvane_assets"; }
const char* OrvaneProjectModulePath(const OrvaneProject*) { return "app.so"; }

void OrvaneProjectDestroy(OrvaneProject* project)
{
  Log("ProjectDestroy");
  delete project;
}

OrvaneViewController* OrvaneViewControllerCreate(int width, int height, const OrvaneProject*)
{
  Log("ViewControllerCreate %d %d", width, height);
  if (FailureIs("no-controller"))
    return nullptr;
  WNDCLASSW viewClass{};
  viewClass.lpfnWndProc = ViewProc;
  viewClass.hInstance = GetModuleHandleW(nullptr);
  viewClass.lpszClassName = kViewClass;
  viewClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassW(&viewClass);
  auto* controller = new OrvaneViewController;
  controller->view = CreateWindowW(kViewClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(controller->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
  return controller;
}

void OrvaneViewControllerDestroy(OrvaneViewController* controller)
{
  Log("ViewControllerDestroy");
  if (IsWindow(controller->view))
    DestroyWindow(controller->view);
  delete controller;
}

uintptr_t OrvaneViewControllerGetNativeWindow(OrvaneViewController* controller)
{
  Log("GetNativeWindow");
  return FailureIs("no-view") ? 0 : reinterpret_cast<uintptr_t>(controller->view);
}

bool OrvaneViewControllerEmbedInWindow(OrvaneViewController* controller, uintptr_t parent_window)
{
  const auto parent = reinterpret_cast<HWND>(parent_window);
  Log("EmbedInWindow");
  if (!IsWindow(parent))
    return false;
  SetWindowLongPtrW(controller->view, GWL_STYLE, WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE);
  SetParent(controller->view, parent);
  return true;
}

OrvanePluginRegistrar* OrvaneViewControllerGetRegistrar(OrvaneViewController*, const char* plugin_name)
{
  Log("Registrar %s", plugin_name);
  return &g_registrar;
}

void OrvaneViewControllerSetNextFrameCallback(OrvaneViewController* controller, OrvaneFrameCallback callback,
                                              void* user_data)
{
  Log("SetNextFrameCallback");
  controller->frameCallback = callback;
  controller->frameData = user_data;
}

void OrvaneViewControllerForceRedraw(OrvaneViewController* controller)
{
  Log("ForceRedraw");
  if (IsWindowVisible(controller->view))
    InvalidateRect(controller->view, nullptr, FALSE);
  else
    PostMessageW(controller->view, kFrameOffScreen, 0, 0);
}

bool OrvaneViewControllerHandleTopLevelWindowMessage(OrvaneViewController*, void* hwnd, uint32_t message,
                                                     uintptr_t wparam, intptr_t lparam, intptr_t* result)
{
  if (!g_mediaKeys)
    return false;
  const int heldBefore = g_mediaKeys->hotKeysHeld();
  LRESULT handled = 0;
  const bool taken = g_mediaKeys->handleMessage(static_cast<HWND>(hwnd), message, wparam, lparam, &handled);
  if (g_mediaKeys->hotKeysHeld() != heldBefore)
    Log("HotKeysHeld %d", g_mediaKeys->hotKeysHeld());
  if (taken)
    *result = handled;
  return taken;
}

void OrvaneEngineReloadSystemFonts(OrvaneViewController*) { Log("ReloadSystemFonts"); }
void OrvaneEngineReopenOutputStreams(void) { Log("ReopenOutputStreams"); }
void OrvaneViewControllerSetTopLevelWindow(OrvaneViewController*, const char*, int, int, int, int) {}
void OrvaneViewControllerShow(OrvaneViewController*) {}
int OrvaneEngineRunLoop(OrvaneViewController*) { return 0; }
int OrvaneEngineGetDpiForPoint(OrvaneViewController*, int, int) { return 96; }

void SecureStoragePluginRegisterWithRegistrar(OrvanePluginRegistrar*) { Log("Plugin SecureStorage"); }
void AudioPlayerPluginRegisterWithRegistrar(OrvanePluginRegistrar*)
{
  Log("Plugin AudioPlayer");
  g_mediaKeys = std::make_unique<orvane::MediaKeysWin32>([](orvane::MediaKey key) {
    static const char* const names[] = {"PlayPause", "Play", "Pause", "Stop", "Next", "Previous"};
    Log("MediaKey %s", names[static_cast<int>(key)]);
  });
}
void PermissionsPluginRegisterWithRegistrar(OrvanePluginRegistrar*) { Log("Plugin Permissions"); }
void ScreenMetricsPluginRegisterWithRegistrar(OrvanePluginRegistrar*) { Log("Plugin ScreenMetrics"); }
void TrayIconPluginRegisterWithRegistrar(OrvanePluginRegistrar*) { Log("Plugin TrayIcon"); }
void UrlOpenerPluginRegisterWithRegistrar(OrvanePluginRegistrar*) { Log("Plugin UrlOpener"); }
void WindowControllerPluginRegisterWithRegistrar(OrvanePluginRegistrar*) { Log("Plugin WindowController"); }
