/*
 * Asks Windows for the running program's wide path, drops the last name after a backslash or
 * slash, and converts the folder that remains to UTF-8.
 */
#include "program_folder.h"

#include <windows.h>

#include <vector>

std::string ProgramFolder()
{
  // Long paths do not fit MAX_PATH; the buffer grows until the whole name fits.
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return {};
    // A result shorter than the buffer is the whole name; a result equal to the buffer size means
    // it was cut off.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    // Doubling from MAX_PATH (260) reaches 33280 after seven rounds, which passes this limit, so
    // the search ends there.
    if (path.size() >= 32768)
      return {};
    path.resize(path.size() * 2);
  }
  const std::wstring program(path.begin(), path.end());
  const std::wstring folder = program.substr(0, program.find_last_of(L"\\/"));
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, folder.c_str(), static_cast<int>(folder.size()),
                                       nullptr, 0, nullptr, nullptr);
  // The size query returns zero when the folder is empty or, with WC_ERR_INVALID_CHARS, when its
  // UTF-16 is invalid; both give the empty text.
  if (size <= 0)
    return {};
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, folder.c_str(), static_cast<int>(folder.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}
