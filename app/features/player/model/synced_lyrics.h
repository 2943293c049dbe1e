#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace orvane {

struct SyncedLine {
  std::chrono::milliseconds time;
  QString text;
  bool operator==(const SyncedLine&) const = default;
};

// Lyrics written with a time before each line ("[01:23.45]Some words") can follow the song. They
// count as synced only when every non-empty line carries a time (header tags such as "[ar:…]" are
// skipped); anything else is shown as plain text. A line with several times is sung at each of
// them. The lines come back in time order, without their times.
std::optional<QList<SyncedLine>> parseSyncedLyrics(const QString& lyrics);

// The line being sung at position: the last one whose time has come; -1 before the first.
int lineAt(const QList<SyncedLine>& lines, std::chrono::milliseconds position);

}  // namespace orvane
