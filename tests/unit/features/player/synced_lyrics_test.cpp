/*
 * Tests turning lyric text into time-sorted lines and picking the line sung at a position. Parsing
 * gives a list only when every line with content carries at least one valid time. Header tags are
 * skipped. Otherwise it gives nothing, so the text counts as plain. The index lookup returns -1
 * before the first line's time.
 */
#include "features/player/model/synced_lyrics.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

struct LyricsCase {
  const char* name;
  const char* text;
  std::optional<QList<SyncedLine>> expected;
};

class SyncedLyricsForms : public ::testing::TestWithParam<LyricsCase> {};

TEST_P(SyncedLyricsForms, AreReadOnlyWhenEveryLineIsTimed)
{
  EXPECT_EQ(parseSyncedLyrics(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// Fraction digits read as a decimal fraction: ".5" is 500 ms, ".05" is 50 ms, ".005" is 5 ms, and
// "01:02" with no fraction is 62000 ms. The text is trimmed, a line with two tags appears once per
// time, and the result is sorted by time, not by input order.
INSTANTIATE_TEST_SUITE_P(
    Forms, SyncedLyricsForms,
    ::testing::Values(
        LyricsCase{"Timed", "[00:01.50]One\n\n[00:03.25] Two \r\n[01:02]Three",
                   QList<SyncedLine>{{1500ms, u"One"_s}, {3250ms, u"Two"_s}, {62000ms, u"Three"_s}}},
        LyricsCase{"FractionDigitsAreDecimals", "[00:01.5]a\n[00:01.05]b\n[00:01.005]c",
                   QList<SyncedLine>{{1005ms, u"c"_s}, {1050ms, u"b"_s}, {1500ms, u"a"_s}}},
        LyricsCase{"SeveralTimesOnOneLineAndHeaderTags", "[ar:Someone]\n[00:10.00][00:30.00]Chorus\n[00:20.00]Verse",
                   QList<SyncedLine>{{10000ms, u"Chorus"_s}, {20000ms, u"Verse"_s}, {30000ms, u"Chorus"_s}}},
        LyricsCase{"AnInstrumentalGapIsAnEmptyLine", "[00:01.00]Sung\n[00:05.00]", QList<SyncedLine>{{1000ms, u"Sung"_s}, {5000ms, u""_s}}},
        LyricsCase{"OneUntimedLineMakesItPlain", "[00:01.00]One\nTwo", std::nullopt},
        LyricsCase{"PlainText", "Just words\nin lines", std::nullopt},
        LyricsCase{"BracketsThatAreNoTime", "[Chorus]\n[00:01.00]x", std::nullopt},
        LyricsCase{"SecondsOver59AreNoTime", "[00:75.00]x", std::nullopt},
        LyricsCase{"OnlyHeaderTags", "[ti:Title]", std::nullopt}, LyricsCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SyncedLyrics, TheSungLineIsTheLastWhoseTimeHasCome)
{
  const QList<SyncedLine> lines{{1000ms, u"a"_s}, {2000ms, u"b"_s}, {2000ms, u"c"_s}, {5000ms, u"d"_s}};
  // At 2000 ms both "b" and "c" have come, and the later one, index 2, is returned; anything
  // before 1000 ms gives -1.
  const std::vector<std::pair<std::chrono::milliseconds, int>> cases{
      {0ms, -1}, {999ms, -1}, {1000ms, 0}, {1999ms, 0}, {2000ms, 2}, {4999ms, 2}, {5000ms, 3}, {600000ms, 3}};
  for (const auto& [position, line] : cases)
    EXPECT_EQ(lineAt(lines, position), line) << position.count();
  // An empty list has no line at any position.
  EXPECT_EQ(lineAt({}, 1000ms), -1);
}

}  // namespace
