#pragma once

#include <QJsonObject>
#include <QString>

namespace orvane {

// Strict readers of one key of a server record; `record` names it in the error ("song" gives
// "Unexpected song from the server: …"). A missing key or null is the empty value; a value of
// another JSON type throws ShapeError.
QString textAt(const QJsonObject& map, const char* key, const char* record);
// A required whole number; missing, null, fractional or another type throws ShapeError.
qint64 integerAt(const QJsonObject& map, const char* key, const char* record);
// True only for the JSON boolean true; anything else is false.
bool flagAt(const QJsonObject& map, const char* key);

}  // namespace orvane
