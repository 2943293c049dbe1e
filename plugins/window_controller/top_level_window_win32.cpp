/*
 * Applies each window operation to the root ancestor of the view's HWND. A null handle finds no
 * root, so every operation then does nothing and IsMinimised answers false.
 */
#include "top_level_window.h"

#include <windows.h>

namespace top_level_window {

namespace {

HWND RootOf(void* view)
{
  const auto window = static_cast<HWND>(view);
  return window ? GetAncestor(window, GA_ROOT) : nullptr;
}

}  // namespace

void Show(void* view)
{
  if (HWND root = RootOf(view))
    ShowWindow(root, SW_SHOW);
}

void Restore(void* view)
{
  // SW_RESTORE is sent only to a minimised window, so a maximised window is not brought down to
  // its normal size.
  if (HWND root = RootOf(view); root && IsIconic(root))
    ShowWindow(root, SW_RESTORE);
}

void Focus(void* view)
{
  HWND root = RootOf(view);
  if (!root)
    return;
  // The root is brought to the foreground first, then keyboard focus goes to the view itself,
  // because that child is what takes input.
  SetForegroundWindow(root);
  SetFocus(static_cast<HWND>(view));
}

void Minimise(void* view)
{
  if (HWND root = RootOf(view))
    ShowWindow(root, SW_MINIMIZE);
}

bool IsMinimised(void* view)
{
  HWND root = RootOf(view);
  return root && IsIconic(root);
}

void CloseLater(void* view)
{
  if (HWND root = RootOf(view))
    PostMessageW(root, WM_CLOSE, 0, 0);
}

}  // namespace top_level_window
