/*
 * Converts the signed-in user between JSON text, JSON objects and the struct. fromJson parses the
 * text and checks its shape, then hands the object to fromMap. toJson encodes the fields from
 * toMap.
 */
#include "user_model.h"

#include "core/failure/errors.h"

#include <QJsonDocument>

namespace orvane {

namespace {

QString textAt(const QJsonObject& map, const char* key)
{
  const QJsonValue value = map.value(QLatin1String(key));
  // A key that is missing, or that holds something other than a string (a numeric id, say), reads
  // as empty text instead of failing.
  return value.isString() ? value.toString() : QString();
}

}  // namespace

UserModel UserModel::fromMap(const QJsonObject& map)
{
  return {textAt(map, "id"), textAt(map, "name"), textAt(map, "email"), textAt(map, "token")};
}

UserModel UserModel::fromJson(const QString& text)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError)
    throw FormatError(error.errorString());
  if (!document.isObject())
    throw ShapeError(QStringLiteral("Unexpected reply from the server: the user is not an object."));
  return fromMap(document.object());
}

JsonFields UserModel::toMap() const
{
  return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("email"), email},
          {QStringLiteral("token"), token}};
}

QString UserModel::toJson() const { return QString::fromUtf8(encodeJsonObject(toMap())); }

UserModel UserModel::copyWith(std::optional<QString> newToken) const
{
  UserModel copy = *this;
  // When no token is given, the current one is kept. A token that is given but empty still
  // replaces it.
  if (newToken)
    copy.token = *newToken;
  return copy;
}

}  // namespace orvane
