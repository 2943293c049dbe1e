/*
 * Parses a request body once into a JSON object and answers typed reads of its fields. Each failed
 * read throws validationError with the field name, a message and a code for the kind of failure.
 */
#include "body_reader.h"

#include <cmath>

namespace orvane::server {

BodyReader::BodyReader(const Request& request)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
  if (error.error != QJsonParseError::NoError)
    throw validationError({}, QStringLiteral("JSON decode error"), "json_invalid");
  if (!document.isObject())
    throw validationError({}, QStringLiteral("Input should be an object"), "model_type");
  object_ = document.object();
}

QString BodyReader::text(const QString& field) const
{
  // An explicit null counts as missing, the same as an absent key.
  if (!object_.contains(field) || object_.value(field).isNull())
    throw validationError(field, QStringLiteral("Field required"), "missing");
  if (!object_.value(field).isString())
    throw validationError(field, QStringLiteral("Input should be a valid string"), "string_type");
  return object_.value(field).toString();
}

qint64 BodyReader::integer(const QString& field) const
{
  if (!object_.contains(field) || object_.value(field).isNull())
    throw validationError(field, QStringLiteral("Field required"), "missing");
  const QJsonValue value = object_.value(field);
  // JSON numbers are doubles: a whole number beyond 2^53 cannot be told apart from its neighbours.
  constexpr double largestExact = 9007199254740992.0;
  // For example, 1.5 fails the floor check, 1e20 exceeds the exact range, and the string "7" fails
  // isDouble.
  if (!value.isDouble() || value.toDouble() != std::floor(value.toDouble()) || std::abs(value.toDouble()) > largestExact)
    throw validationError(field, QStringLiteral("Input should be a valid integer"), "int_type");
  return static_cast<qint64>(value.toDouble());
}

std::optional<QString> BodyReader::optionalText(const QString& field) const
{
  // Only an absent key is optional. A key present with null still throws "missing" through text().
  if (!object_.contains(field))
    return std::nullopt;
  return text(field);
}

}  // namespace orvane::server
