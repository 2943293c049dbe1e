#include "ending_requests.h"

#include <atomic>

namespace {

// The system gives a closed console's processes 5 s before it ends them anyway.
constexpr DWORD kCloseWaitMs = 4500;

HWND target = nullptr;
HANDLE finished = nullptr;
std::atomic_bool requested = false;

BOOL WINAPI OnConsoleEvent(DWORD event)
{
  // The second event goes on to the default handler, which ends the process at once.
  if (requested.exchange(true))
    return FALSE;
  PostMessageW(target, kEndRequested, 0, 0);
  // A closed console's processes end as soon as their handler returns: the shutdown runs first.
  if (event == CTRL_CLOSE_EVENT && finished)
    WaitForSingleObject(finished, kCloseWaitMs);
  return TRUE;
}

}  // namespace

void ForwardConsoleEventsTo(HWND window)
{
  target = window;
  finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
}

void ConsoleShutdownFinished()
{
  if (finished)
    SetEvent(finished);
}
