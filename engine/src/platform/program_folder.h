#pragma once

#include <string>

// The folder that holds the running program, as UTF-8 without a trailing separator; empty when
// the system cannot tell. The data folder is found beside the program from it, whatever folder
// the program was started in (a shortcut's "Start in", a terminal elsewhere).
std::string ProgramFolder();
