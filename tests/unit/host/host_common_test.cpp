/*
 * Tests scaling a window from 96-dpi units to a monitor's dpi, and UTF-16 to UTF-8 argument
 * conversion with its program-path skip, empty result on malformed input and length cap.
 */
#include "utf8_arguments.h"
#include "window_geometry.h"

#include <gtest/gtest.h>

namespace {

struct DpiCase {
  unsigned dpi;
  HostRect expected;
};

class WindowPlacement : public ::testing::TestWithParam<DpiCase> {};

TEST_P(WindowPlacement, ScalesOriginAndSizeByTheMonitorsDpi)
{
  EXPECT_EQ(ScaleToDpi({10, 10}, {1280, 720}, GetParam().dpi), GetParam().expected);
}

// At 120 dpi each value grows by 120/96, so 10 becomes 12.5, expected as 12, and 1280 becomes
// 1600.
INSTANTIATE_TEST_SUITE_P(Monitors, WindowPlacement,
                         ::testing::Values(DpiCase{96, {10, 10, 1280, 720}}, DpiCase{120, {12, 12, 1600, 900}},
                                           DpiCase{144, {15, 15, 1920, 1080}},
                                           DpiCase{168, {17, 17, 2240, 1260}}));  // 17.5 truncated

TEST(Utf8Arguments, ConvertEveryItemAfterTheProgramPath)
{
  // The first entry is the program path and must not appear in the result.
  const char16_t* argv[] = {u"C:\\Orvane Music.exe", u"--song", u"Beyonc\u00e9 \U0001F3B5"};
  EXPECT_EQ(ArgumentsWithoutProgram(3, argv), (std::vector<std::string>{"--song", "Beyonc\xc3\xa9 \xf0\x9f\x8e\xb5"}));
}

TEST(Utf8Arguments, InvalidUtf16BecomesTheEmptyText)
{
  const char16_t lonelyHigh[] = {u'a', 0xD83C, u'b', 0};
  const char16_t lonelyLow[] = {0xDFB5, 0};
  // A high surrogate with nothing after it but the terminator.
  const char16_t highAtEnd[] = {u'a', 0xD83C, 0};
  EXPECT_EQ(Utf8FromUtf16(lonelyHigh), "");
  EXPECT_EQ(Utf8FromUtf16(lonelyLow), "");
  EXPECT_EQ(Utf8FromUtf16(highAtEnd), "");
}

TEST(Utf8Arguments, ReadsAtMost32767Characters)
{
  // Each 'x' becomes one UTF-8 byte, so the output size equals the character cap.
  std::u16string longText(40000, u'x');
  EXPECT_EQ(Utf8FromUtf16(longText.c_str()).size(), kMaxArgumentLength);
}

}  // namespace
