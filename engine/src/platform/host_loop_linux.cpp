/*
 * Ends Qt's event loop directly; there are no console streams to reopen on Linux.
 */
#include "host_loop.h"

#include <QCoreApplication>

void EndHostLoop(int exitCode) { QCoreApplication::exit(exitCode); }

void ReopenOutputStreamsOnConsole() {}
