/*
 * Builds the fixed display formats for durations, dates, clock times, byte counts and colours from
 * zero-padded numeric parts.
 */
#include "formatting.h"

#include <cmath>

namespace orvane {

namespace {

QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

QString formatDuration(std::chrono::milliseconds duration)
{
  // Truncates to whole seconds: 187900 ms gives 187 s, that is 0 hours and 3 minutes, shown as
  // 3:07.
  const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  const qint64 hours = seconds / 3600;
  const qint64 minutes = (seconds % 3600) / 60;
  // From an hour on, minutes are padded as well: 3723 s gives 1:02:03.
  if (hours > 0)
    return QString::number(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds % 60);
  return QString::number(minutes) + u':' + twoDigits(seconds % 60);
}

QString formatDate(const QDateTime& time)
{
  const QDate date = time.date();
  return twoDigits(date.day()) + u'.' + twoDigits(date.month()) + u'.' + QString::number(date.year());
}

QString formatClock(const QDateTime& time)
{
  return twoDigits(time.time().hour()) + u':' + twoDigits(time.time().minute());
}

QString formatDateTime(const QDateTime& time) { return formatDate(time) + u' ' + formatClock(time); }

QString formatBytes(qint64 bytes)
{
  constexpr qint64 kilo = 1024;
  constexpr qint64 mega = kilo * 1024;
  constexpr qint64 giga = mega * 1024;
  if (bytes < kilo)
    return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < mega)
    return QString::number(std::llround(static_cast<double>(bytes) / kilo)) + QStringLiteral(" KB");
  if (bytes < giga)
    return QString::number(static_cast<double>(bytes) / mega, 'f', 1) + QStringLiteral(" MB");
  return QString::number(static_cast<double>(bytes) / giga, 'f', 1) + QStringLiteral(" GB");
}

QString colorToHex(const QColor& color)
{
  // The mask drops the alpha byte from rgb(), leaving 24 bits padded to six digits.
  return QStringLiteral("%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

}  // namespace orvane
