#pragma once

#include "core/network/api_request.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// The signed-in user. Every field is text and never absent: a missing value is the empty text.
struct UserModel {
  QString id;
  QString name;
  QString email;
  QString token;  // the session token sent as the bearer token; empty when the server sent none

  static UserModel fromMap(const QJsonObject& map);
  // Throws FormatError for text that is not JSON and ShapeError for JSON that is not an object.
  static UserModel fromJson(const QString& text);

  // "id", "name", "email", "token", in this order.
  JsonFields toMap() const;
  QString toJson() const;
  UserModel copyWith(std::optional<QString> newToken) const;

  bool operator==(const UserModel&) const = default;
};

}  // namespace orvane
