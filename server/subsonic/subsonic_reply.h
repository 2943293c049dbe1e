#pragma once

#include "http/http_types.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace orvane::server::subsonic {

// The API's error codes.
enum ErrorCode {
  genericError = 0,
  missingParameter = 10,
  wrongCredentials = 40,
  mechanismNotSupported = 42,
  conflictingMechanisms = 43,
  invalidApiKey = 44,
  notAuthorised = 50,
  notFound = 70,
};

// Thrown by a method to answer with the API's error.
class Failure : public std::runtime_error {
public:
  Failure(int code, const QString& message) : std::runtime_error("subsonic failure"), code_(code), message_(message) {}
  int code() const { return code_; }
  const QString& message() const { return message_; }

private:
  int code_;
  QString message_;
};

// A method's parameters: the query and, for POST, the form body ("application/x-www-form-urlencoded").
class Params {
public:
  explicit Params(const Request& request);
  bool has(const QString& name) const { return values_.contains(name); }
  // The first value, or empty.
  QString value(const QString& name) const;
  // Every value of a repeated parameter, in order; Failure 0 past atMost of them.
  QStringList values(const QString& name, qsizetype atMost) const;
  // Failure 10 when absent or empty.
  QString required(const QString& name) const;
  // A whole number, the default when absent; Failure 0 when it is not one; clamped to [low, high].
  qint64 number(const QString& name, qint64 fallback, qint64 low, qint64 high) const;
  bool flag(const QString& name, bool fallback) const;
  bool wantsJson() const;

private:
  QHash<QString, QStringList> values_;
};

// The envelope around a method's answer, in JSON ({"subsonic-response": {...}}) or XML (the
// default): a JSON object's plain values become attributes, its objects and arrays of objects
// child elements, and a "value" key the element's text.
Response okReply(const Params& params, const QString& element = {}, const QJsonValue& payload = {});
Response failureReply(const Params& params, int code, const QString& message);

inline constexpr const char* apiVersion = "1.16.1";

}  // namespace orvane::server::subsonic
