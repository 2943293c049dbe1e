#include "termination_requests.h"

// The host's window ends the program on WM_ENDSESSION and on console events (host/win32).
int WatchTerminationRequests() { return -1; }

void TakeTerminationRequests(int) {}
