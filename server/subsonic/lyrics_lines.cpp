/*
 * Splits lyrics text into lines, reading LRC time tags at the start of each line. When any line
 * carries a time, the timed lines are returned in order of start time; otherwise every line is
 * returned as plain text. Both forms are built in one pass, and only one is returned.
 */
#include "lyrics_lines.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace orvane::server::subsonic {

ParsedLyrics parseLyrics(const QString& text)
{
  static const QRegularExpression timeTag(QStringLiteral("^\\[(\\d{1,3}):(\\d{1,2})(?:[.:](\\d{1,3}))?\\]"));
  static const QRegularExpression otherTag(QStringLiteral("^\\[[a-zA-Z#]+:.*\\]\\s*$"));
  ParsedLyrics timed{true, {}};
  ParsedLyrics plain{false, {}};
  for (const QString& rawLine : text.split(u'\n')) {
    QString line = rawLine.trimmed();
    // Every line, tags included, goes into the plain form, in case no time tag turns up anywhere.
    plain.lines.push_back({-1, line});
    std::vector<qint64> starts;
    // Peels time tags off the front one by one. For example, "[00:12.5][01:40]chorus" gives starts
    // 12500 and 100000, both carrying the text "chorus".
    for (QRegularExpressionMatch match = timeTag.match(line); match.hasMatch(); match = timeTag.match(line)) {
      const QString fraction = match.captured(3);
      // The fraction is padded on the right to milliseconds, so ".5" becomes 500, ".05" becomes
      // 50, and ".123" stays 123.
      const qint64 fractionMs = fraction.isEmpty() ? 0 : fraction.leftJustified(3, u'0').toLongLong();
      starts.push_back(match.captured(1).toLongLong() * 60'000 + match.captured(2).toLongLong() * 1000 + fractionMs);
      line = line.mid(match.capturedLength()).trimmed();
    }
    if (otherTag.match(line).hasMatch() && starts.empty())
      continue;
    for (const qint64 start : starts)
      timed.lines.push_back({start, line});
  }
  if (timed.lines.empty()) {
    // Only trailing blank lines are dropped; blank lines inside the text stay as verse breaks.
    while (!plain.lines.empty() && plain.lines.back().text.isEmpty())
      plain.lines.pop_back();
    return plain;
  }
  // A stable sort keeps lines that share a start time in file order.
  std::stable_sort(timed.lines.begin(), timed.lines.end(),
                   [](const LyricsLine& a, const LyricsLine& b) { return a.startMs < b.startMs; });
  return timed;
}

QString plainLyrics(const ParsedLyrics& lyrics)
{
  QStringList lines;
  for (const LyricsLine& line : lyrics.lines)
    lines << line.text;
  return lines.join(u'\n');
}

}  // namespace orvane::server::subsonic
