// Looks at the program's window from outside, as a Windows test tool: run under the same Wine
// prefix while the program runs.
//   window_probe rect   prints "window X Y W H visible V client W H child X Y W H"
//   window_probe font   posts the message Windows sends when fonts change
//   window_probe close  posts the close message, as the title bar's close button does
//   window_probe appcommand N   sends the command a media key of the keyboard sends (APPCOMMAND_*)
//   window_probe deactivate     tells the window another one was activated
//   window_probe activate       tells the window it is active again
//   window_probe hotkey ID      posts the message of a registered hot key
//   window_probe run PROGRAM [ARGUMENTS...]
//                       starts the program with this tool's standard streams, as a shell that
//                       redirects them does, and ends with its exit code
// Exits 2 when the window is not there.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// One item of a command line, quoted so that the standard splitting gives it back unchanged.
std::wstring Quoted(std::wstring_view item)
{
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : item) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

int Run(int argc, wchar_t** argv)
{
  std::wstring commandLine;
  for (int i = 0; i < argc; ++i)
    commandLine += (i ? L" " : L"") + Quoted(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[0], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return 3;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 3;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  // Coordinates as the program sees them, not scaled for a program unaware of DPI.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  if (argc >= 3 && std::wstring_view(argv[1]) == L"run")
    return Run(argc - 2, argv + 2);
  const HWND window = FindWindowW(L"ORVANE_MUSIC_WINDOW", L"Orvane Music");
  if (!window || argc < 2)
    return 2;
  const std::wstring_view command = argv[1];
  if (command == L"font")
    return PostMessageW(window, WM_FONTCHANGE, 0, 0) ? 0 : 1;
  if (command == L"close")
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  if (command == L"deactivate" || command == L"activate") {
    SendMessageW(window, WM_ACTIVATE, command == L"activate" ? WA_ACTIVE : WA_INACTIVE, 0);
    return 0;
  }
  if (argc >= 3 && command == L"appcommand")
    return SendMessageW(window, WM_APPCOMMAND, reinterpret_cast<WPARAM>(window), MAKELPARAM(0, _wtoi(argv[2]))) ? 0 : 1;
  if (argc >= 3 && command == L"hotkey")
    return PostMessageW(window, WM_HOTKEY, _wtoi(argv[2]), 0) ? 0 : 1;

  RECT frame{};
  GetWindowRect(window, &frame);
  RECT client{};
  GetClientRect(window, &client);
  RECT child{};
  if (const HWND content = GetWindow(window, GW_CHILD)) {
    GetWindowRect(content, &child);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&child), 2);
  }
  std::printf("window %ld %ld %ld %ld visible %d client %ld %ld child %ld %ld %ld %ld\n", frame.left, frame.top,
              frame.right - frame.left, frame.bottom - frame.top, IsWindowVisible(window) ? 1 : 0, client.right,
              client.bottom, child.left, child.top, child.right - child.left, child.bottom - child.top);
  return 0;
}
