/*
 * Each reader looks up one key and checks its JSON type itself. It returns the value or throws
 * ShapeError naming the record and the key; flagAt never throws.
 */
#include "json_reading.h"

#include "core/failure/errors.h"

#include <cmath>

namespace orvane {

QString textAt(const QJsonObject& map, const char* key, const char* record)
{
  const QJsonValue value = map.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull())
    return {};
  if (!value.isString())
    throw ShapeError(QStringLiteral("Unexpected %1 from the server: \"%2\" is not a text.")
                         .arg(QLatin1String(record), QLatin1String(key)));
  return value.toString();
}

qint64 integerAt(const QJsonObject& map, const char* key, const char* record)
{
  const QJsonValue value = map.value(QLatin1String(key));
  // Doubles carry whole numbers exactly up to 2^53; beyond that no count of bytes is meant.
  constexpr double largestExact = 9007199254740992.0;
  const double number = value.toDouble();
  // A missing key or null is not a double, so it throws. 3.5 fails the floor test, while 3.0
  // passes and returns 3.
  if (!value.isDouble() || number != std::floor(number) || std::abs(number) > largestExact)
    throw ShapeError(QStringLiteral("Unexpected %1 from the server: \"%2\" is not a whole number.")
                         .arg(QLatin1String(record), QLatin1String(key)));
  return static_cast<qint64>(number);
}

bool flagAt(const QJsonObject& map, const char* key)
{
  const QJsonValue value = map.value(QLatin1String(key));
  return value.isBool() && value.toBool();
}

}  // namespace orvane
