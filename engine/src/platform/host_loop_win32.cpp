#include "host_loop.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <io.h>

void EndHostLoop(int exitCode) { PostQuitMessage(exitCode); }

void ReopenOutputStreamsOnConsole()
{
  // This library may have a C runtime of its own; its streams are reopened on the console too.
  for (FILE* stream : {stdout, stderr}) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
      _dup2(_fileno(stdout), _fileno(stream));
  }
  // Qt writes its log to the debugger unless told that a console is there to read it.
  _putenv_s("QT_FORCE_STDERR_LOGGING", "1");
}
