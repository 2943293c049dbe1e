// The Linux host: the same steps as the Windows host where they apply. The engine's view is the
// top-level window here, so the host sizes and titles it through the engine.
#include "host_plugins.h"
#include "window_geometry.h"

#include "orvane/engine.h"

#include <cstdio>
#include <vector>

namespace {

constexpr HostPoint kOrigin{10, 10};
constexpr HostSize kSize{1280, 720};

void ShowWhenFirstFrameIsReady(void* controller)
{
  OrvaneViewControllerShow(static_cast<OrvaneViewController*>(controller));
}

}  // namespace

int main(int argc, char** argv)
{
  OrvaneProject* project = OrvaneProjectCreate("data");
  // Arguments reach the module as UTF-8 already on Linux; only the program path is dropped.
  std::vector<const char*> arguments(argv + 1, argv + argc);
  OrvaneProjectSetEntryPointArguments(project, static_cast<int>(arguments.size()), arguments.data());

  OrvaneViewController* controller = OrvaneViewControllerCreate(kSize.width, kSize.height, project);
  OrvaneProjectDestroy(project);
  if (!controller) {
    std::fputs("Failed to create view controller.\n", stderr);
    return 1;
  }
  RegisterPlugins(controller);

  const unsigned dpi = static_cast<unsigned>(OrvaneEngineGetDpiForPoint(controller, kOrigin.x, kOrigin.y));
  const HostRect frame = ScaleToDpi(kOrigin, kSize, dpi);
  OrvaneViewControllerSetTopLevelWindow(controller, "Orvane Music", frame.x, frame.y, frame.width, frame.height);
  OrvaneViewControllerSetNextFrameCallback(controller, &ShowWhenFirstFrameIsReady, controller);
  OrvaneViewControllerForceRedraw(controller);

  const int exitCode = OrvaneEngineRunLoop(controller);
  OrvaneViewControllerDestroy(controller);
  return exitCode == 0 ? 0 : 1;
}
