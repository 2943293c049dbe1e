/*
 * Gives the windowed program a console: the parent's when there is one, otherwise a new one only
 * under a debugger. The host's streams and the engine's streams are then pointed at it.
 */
#include "console.h"

#include <windows.h>

#include "orvane/engine.h"

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {

void RedirectStream(FILE* stream)
{
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stream) != 0)
    _dup2(_fileno(stdout), _fileno(stream));
}

}  // namespace

void AttachOrCreateConsole()
{
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
    if (AllocConsole()) {
      RedirectStream(stdout);
      RedirectStream(stderr);
      std::ios::sync_with_stdio();
      OrvaneEngineReopenOutputStreams();
    }
  }
}
