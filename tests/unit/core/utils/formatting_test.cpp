/*
 * Checks the display text helpers for durations, byte sizes, dates, colours, and the window width
 * at which the theme counts as expanded.
 */
#include "core/theme/app_theme.h"
#include "core/utils/formatting.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace std::chrono_literals;

namespace {

TEST(FormatDuration, DropsPartsOfASecondAndAddsHoursFromOneHourOn)
{
  EXPECT_EQ(formatDuration(0ms), QStringLiteral("0:00"));
  EXPECT_EQ(formatDuration(187s), QStringLiteral("3:07"));
  // 59:59.9 shows as 59:59: fractions of a second are dropped, never rounded up into an hour.
  EXPECT_EQ(formatDuration(59min + 59s + 900ms), QStringLiteral("59:59"));
  EXPECT_EQ(formatDuration(60min), QStringLiteral("1:00:00"));
  EXPECT_EQ(formatDuration(1h + 2min + 3s), QStringLiteral("1:02:03"));
}

TEST(FormatBytes, ChangesUnitAtEachPowerOf1024)
{
  // Below 1 MB sizes are whole kilobytes rounded to the nearest, so 1536 B (1.5 KB) shows as 2 KB;
  // from 1 MB on there is one decimal, so 5,905,580,032 B is exactly 5.5 GB.
  const std::pair<qint64, QString> cases[] = {
      {1023, QStringLiteral("1023 B")},       {1024, QStringLiteral("1 KB")},
      {1536, QStringLiteral("2 KB")},         {1048575, QStringLiteral("1024 KB")},
      {1048576, QStringLiteral("1.0 MB")},    {1073741823, QStringLiteral("1024.0 MB")},
      {1073741824, QStringLiteral("1.0 GB")}, {5'905'580'032, QStringLiteral("5.5 GB")},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(formatBytes(bytes), text) << bytes;
}

TEST(FormatDates, PadTwoDigitPartsInTheValuesOwnTimeZone)
{
  // The value is in UTC and the expected text keeps 17:09, so the value is formatted in its own
  // time zone, not the machine's.
  const QDateTime time(QDate(2024, 3, 5), QTime(17, 9, 42), Qt::UTC);
  EXPECT_EQ(formatDate(time), QStringLiteral("05.03.2024"));
  EXPECT_EQ(formatDateTime(time), QStringLiteral("05.03.2024 17:09"));
  EXPECT_EQ(formatClock(QDateTime(QDate(2024, 1, 1), QTime(7, 5), Qt::UTC)), QStringLiteral("07:05"));
}

TEST(ColorToHex, WritesSixLowerCaseDigitsWithoutAlpha)
{
  EXPECT_EQ(colorToHex(QColor(0x4F, 0xAC, 0xFE)), QStringLiteral("4facfe"));
  // Alpha 128 is left out of the text.
  EXPECT_EQ(colorToHex(QColor(255, 0, 0, 128)), QStringLiteral("ff0000"));
  EXPECT_EQ(colorToHex(QColor(0, 0, 1)), QStringLiteral("000001"));
}

TEST(ExpandedLayout, StartsAtAWindowOf1024LogicalPixels)
{
  // The boundary is exact: 1023 is not expanded and 1024 is.
  EXPECT_FALSE(AppTheme::isExpanded(1023));
  EXPECT_TRUE(AppTheme::isExpanded(1024));
}

}  // namespace
