#pragma once

// How the system asks the program to end — at log-out or shutdown, or from a terminal — without
// killing it outright. The program then ends as through "Quit" in the tray menu, so its shutdown
// runs (the playing song pauses, the other devices see this one leave, the single-copy lock goes).
// A second request while that runs ends the program at once.
//
// Linux: SIGTERM, SIGINT and SIGHUP, turned into a byte on a socket that the event loop watches
// (a signal handler may not call into Qt). Windows: the host's window answers the session's end
// and console events itself; the engine has nothing to watch there.

// A descriptor that becomes readable with one byte per request, or -1 when there is none to watch
// (Windows, or the socket could not be made; the signals then end the program as before).
int WatchTerminationRequests();

// Takes the waiting bytes, so that the descriptor is quiet until the next request.
void TakeTerminationRequests(int descriptor);
