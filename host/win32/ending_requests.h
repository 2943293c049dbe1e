#pragma once

#include <windows.h>

// The ways the system ends the program without "Quit": the session ends (sign-out, shutdown,
// restart) or the console it was started from is interrupted or closed. Each ends it as "Quit"
// does, by destroying the window, which shuts the engine and the module down; a second console
// event while that runs ends the program at once.

// What the console's handler posts to the window; it runs on a thread of the system's own.
constexpr UINT kEndRequested = WM_APP + 1;

// From now on, console events reach the window as kEndRequested.
void ForwardConsoleEventsTo(HWND window);

// After the window's loop has ended: a console that is being closed waits for this before the
// system ends the process.
void ConsoleShutdownFinished();
