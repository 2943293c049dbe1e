/*
 * Reads the /proc/self/exe link and keeps everything before its last slash.
 */
#include "program_folder.h"

#include <climits>
#include <unistd.h>

std::string ProgramFolder()
{
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  // readlink does not add a terminator, and a result that fills the buffer may be cut off, so it
  // counts as unknown.
  if (length <= 0 || length == static_cast<ssize_t>(sizeof(path)))
    return {};
  const std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.find_last_of('/'));
}
