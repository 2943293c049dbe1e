#pragma once

// Attaches to the parent's console; under a debugger without one, opens a new console for the
// program's diagnostics.
void AttachOrCreateConsole();
