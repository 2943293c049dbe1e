#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <chrono>

namespace orvane {

// 3:07 under an hour, 1:02:03 from an hour on; parts under a second are dropped.
QString formatDuration(std::chrono::milliseconds duration);
// 05.03.2024, in the time zone the value carries.
QString formatDate(const QDateTime& time);
// 05.03.2024 17:09
QString formatDateTime(const QDateTime& time);
// 17:09
QString formatClock(const QDateTime& time);
// 1023 B, 2 KB, 1.0 MB, 1.0 GB
QString formatBytes(qint64 bytes);
// Six lower-case hexadecimal digits of red, green and blue, without "#" or alpha.
QString colorToHex(const QColor& color);

// The same routines for QML.
class Formatting : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Format)
  QML_SINGLETON
public:
  using QObject::QObject;
  Q_INVOKABLE static QString duration(qint64 milliseconds) { return formatDuration(std::chrono::milliseconds(milliseconds)); }
  Q_INVOKABLE static QString date(const QDateTime& time) { return formatDate(time); }
  Q_INVOKABLE static QString dateTime(const QDateTime& time) { return formatDateTime(time); }
  Q_INVOKABLE static QString clock(const QDateTime& time) { return formatClock(time); }
  Q_INVOKABLE static QString bytes(qint64 count) { return formatBytes(count); }
};

}  // namespace orvane
