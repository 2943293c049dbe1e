/*
 * Converts UTF-16 command-line items to UTF-8 by hand. A surrogate pair is combined into one code
 * point, and each code point is written as one to four bytes. An unpaired surrogate empties the
 * whole item rather than producing invalid UTF-8.
 */
#include "utf8_arguments.h"

namespace {

void AppendCodePoint(std::string& out, char32_t code)
{
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string Utf8FromUtf16(const char16_t* text)
{
  if (!text)
    return {};
  std::size_t length = 0;
  // The scan stops at the terminator or at kMaxArgumentLength; a cut at that limit can split a
  // surrogate pair, which then rejects the item.
  while (length < kMaxArgumentLength && text[length] != 0)
    ++length;

  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    if (IsHighSurrogate(unit)) {
      if (i + 1 >= length || !IsLowSurrogate(text[i + 1]))
        return {};
      // For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      const char32_t code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                            (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      AppendCodePoint(out, code);
      ++i;
    } else if (IsLowSurrogate(unit)) {
      return {};
    } else {
      AppendCodePoint(out, unit);
    }
  }
  return out;
}

std::vector<std::string> ArgumentsWithoutProgram(int argc, const char16_t* const* argv)
{
  std::vector<std::string> arguments;
  // Starts at 1 to skip the program path, so an argc of 0 or 1 gives no arguments.
  for (int i = 1; i < argc; ++i)
    arguments.push_back(Utf8FromUtf16(argv[i]));
  return arguments;
}
