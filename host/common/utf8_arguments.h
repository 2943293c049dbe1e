#pragma once

#include <string>
#include <vector>

// The longest argument, in UTF-16 code units, that is converted; the rest is cut off.
inline constexpr std::size_t kMaxArgumentLength = 32767;

// Converts one UTF-16 text (up to its terminating zero or kMaxArgumentLength units) to UTF-8.
// Text with an unpaired surrogate is rejected: the result is then the empty text.
std::string Utf8FromUtf16(const char16_t* text);

// The entry-point arguments: every item after the program path, converted to UTF-8.
std::vector<std::string> ArgumentsWithoutProgram(int argc, const char16_t* const* argv);
