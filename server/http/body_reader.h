#pragma once

#include "http_error.h"

#include <QJsonObject>

#include <optional>

namespace orvane::server {

// The JSON object of a request body, read field by field; every problem is a 422 naming the field.
class BodyReader {
public:
  explicit BodyReader(const Request& request);

  QString text(const QString& field) const;  // required
  qint64 integer(const QString& field) const;  // required, a whole number
  std::optional<QString> optionalText(const QString& field) const;
  bool has(const QString& field) const { return object_.contains(field); }

private:
  QJsonObject object_;
};

}  // namespace orvane::server
