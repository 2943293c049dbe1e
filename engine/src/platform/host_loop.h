#pragma once

// Ends the loop that runs the program with the exit code: Qt's own loop where the engine runs it
// (Linux), the host's message loop on Windows, where QCoreApplication::exit would do nothing.
void EndHostLoop(int exitCode);

// After the host made a new console (Windows), points this library's standard output and error,
// and Qt's log, at it. Elsewhere there is nothing to do.
void ReopenOutputStreamsOnConsole();
