#pragma once

// On Windows the engine's view is a child of the host's window: what the user sees, minimises and
// restores is that top-level window, so every operation goes to the root of the view's window.
// `view` is the view's native window handle (HWND).
namespace top_level_window {

void Show(void* view);
void Restore(void* view);
void Focus(void* view);
void Minimise(void* view);
bool IsMinimised(void* view);
// Asks the top-level window to close once the current message has returned: closing it from
// inside a click handler would delete the objects that are still running that handler.
void CloseLater(void* view);

}  // namespace top_level_window
