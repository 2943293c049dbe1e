/*
 * Turns time-tagged lyrics into SyncedLine entries and finds the line at a playback position. Each
 * line is trimmed, blanks and header tags are skipped, and leading time tags are peeled off one at
 * a time; the rest becomes the text for every time found. The result is sorted by time, which
 * lineAt's binary search relies on.
 */
#include "synced_lyrics.h"

#include <QRegularExpression>

#include <algorithm>

namespace orvane {

namespace {

// [mm:ss], [mm:ss.x], [mm:ss.xx] or [mm:ss.xxx], minutes of any length.
const QRegularExpression& timeTag()
{
  // Seconds must be 00 to 59, and the fraction may follow either a dot or a colon.
  static const QRegularExpression tag(QStringLiteral(R"(^\[(\d+):([0-5]\d)(?:[.:](\d{1,3}))?\])"));
  return tag;
}

const QRegularExpression& headerTag()
{
  // Only letters may come before the colon, so a time tag such as "[00:12]" is never taken for a
  // header.
  static const QRegularExpression tag(QStringLiteral(R"(^\[[A-Za-z]+:[^\]]*\]$)"));
  return tag;
}

std::chrono::milliseconds timeOf(const QRegularExpressionMatch& match)
{
  const qint64 minutes = match.captured(1).toLongLong();
  const qint64 seconds = match.captured(2).toLongLong();
  QString fraction = match.captured(3);
  // ".5" is half a second and ".05" a twentieth: the digits are a decimal fraction.
  fraction = fraction.leftJustified(3, u'0');
  return std::chrono::milliseconds((minutes * 60 + seconds) * 1000 + fraction.toLongLong());
}

}  // namespace

std::optional<QList<SyncedLine>> parseSyncedLyrics(const QString& lyrics)
{
  QList<SyncedLine> lines;
  for (QString line : lyrics.split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || headerTag().match(line).hasMatch())
      continue;
    QList<std::chrono::milliseconds> times;
    // The pattern is anchored at the start, so each pass matches the next tag only after the
    // previous one is cut off.
    for (auto match = timeTag().match(line); match.hasMatch(); match = timeTag().match(line)) {
      times.append(timeOf(match));
      line = line.mid(match.capturedLength());
    }
    // One non-empty line without a time rejects the whole text as unsynced.
    if (times.isEmpty())
      return std::nullopt;
    for (const auto time : times)
      lines.append({time, line.trimmed()});
  }
  if (lines.isEmpty())
    return std::nullopt;
  // The sort is stable, so lines sharing a time keep their order in the file.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  return lines;
}

int lineAt(const QList<SyncedLine>& lines, std::chrono::milliseconds position)
{
  const auto after = std::upper_bound(lines.begin(), lines.end(), position,
                                      [](std::chrono::milliseconds at, const SyncedLine& line) { return at < line.time; });
  return int(after - lines.begin()) - 1;
}

}  // namespace orvane
