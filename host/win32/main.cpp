#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "console.h"
#include "ending_requests.h"
#include "main_window.h"
#include "utf8_arguments.h"

#include "orvane/engine.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> CommandLineArguments()
{
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv)
    return {};
  std::vector<const char16_t*> items;
  for (int i = 0; i < argc; ++i)
    items.push_back(reinterpret_cast<const char16_t*>(argv[i]));
  std::vector<std::string> arguments = ArgumentsWithoutProgram(argc, items.data());
  LocalFree(argv);
  return arguments;
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
  AttachOrCreateConsole();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  OrvaneProject* project = OrvaneProjectCreate("data");
  const std::vector<std::string> arguments = CommandLineArguments();
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments)
    pointers.push_back(argument.c_str());
  OrvaneProjectSetEntryPointArguments(project, static_cast<int>(pointers.size()), pointers.data());

  auto* window = new MainWindow(project);
  if (!window->Create(L"Orvane Music", {10, 10}, {1280, 720})) {
    delete window;
    return EXIT_FAILURE;
  }
  window->SetQuitOnClose(true);
  ForwardConsoleEventsTo(window->GetHandle());

  // Ends with the quit message: code 0 once the window is destroyed ("Quit" in the tray menu), or
  // the code the application module ended with when its start-up failed. GetMessage fails with -1
  // (not 0), which ends the loop as a failure instead of spinning on it.
  MSG message{};
  BOOL received = 0;
  while ((received = GetMessage(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }

  ConsoleShutdownFinished();
  CoUninitialize();
  delete window;
  OrvaneProjectDestroy(project);
  return received == 0 ? static_cast<int>(message.wParam) : EXIT_FAILURE;
}
