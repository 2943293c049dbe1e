#include "json_reading.h"

#include "core/failure/errors.h"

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

bool flagAt(const QJsonObject& map, const char* key)
{
  const QJsonValue value = map.value(QLatin1String(key));
  return value.isBool() && value.toBool();
}

}  // namespace orvane
