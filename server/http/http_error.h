#pragma once

#include "http_types.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace orvane::server {

// Thrown by a handler to answer with a refusal.
class HttpError : public std::runtime_error {
public:
  explicit HttpError(Response response) : std::runtime_error("http error"), response_(std::move(response)) {}
  HttpError(int status, const QString& detail) : HttpError(Response::detail(status, detail)) {}
  const Response& response() const { return response_; }

private:
  Response response_;
};

// A 422 reply in the list form of "detail", for one field of the body.
inline HttpError validationError(const QString& field, const QString& message, const char* type = "value_error")
{
  const QJsonArray location = field.isEmpty() ? QJsonArray{QStringLiteral("body")}
                                              : QJsonArray{QStringLiteral("body"), field};
  const QJsonObject item{{QStringLiteral("loc"), location},
                         {QStringLiteral("msg"), message},
                         {QStringLiteral("type"), QString::fromLatin1(type)}};
  return HttpError(Response::json(422, QJsonDocument(QJsonObject{{QStringLiteral("detail"), QJsonArray{item}}})));
}

// A value error: the message starts with "Value error, " as the client expects.
inline HttpError valueError(const QString& field, const QString& message)
{
  return validationError(field, QStringLiteral("Value error, ") + message);
}

}  // namespace orvane::server
