#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace orvane {

// The members of a JSON object in the order they are written (QJsonObject sorts its keys).
using JsonFields = QList<QPair<QString, QJsonValue>>;

// The compact JSON text of an object with the fields in their given order.
QByteArray encodeJsonObject(const JsonFields& fields);
// The fields as an object, to nest in another (its keys lose their order).
QJsonObject objectOf(const JsonFields& fields);

// One API request: the path is appended to the server's base address.
struct ApiRequest {
  QByteArray method = "GET";
  QString path;
  QList<QPair<QString, QString>> query;  // sent in this order, form-encoded
  std::optional<JsonFields> body;        // sent as UTF-8 JSON with Content-Type application/json
  bool jsonContentTypeWithoutBody = false;
  std::optional<QString> token;  // sent as "Authorization: Bearer <token>"
  // The server's base address; none: the one this device talks to at the moment of sending. Work
  // that outlives a sign-out (an upload's retries) names the server its token belongs to.
  std::optional<QString> server;
};

struct ApiReply {
  int status = 0;
  QByteArray body;
  QByteArray contentType;

  // The body decoded by the reply's charset: UTF-8 for JSON without one, Latin-1 for other
  // types without one.
  QString text() const;
  // The body as a JSON document; throws FormatError when it is not well-formed JSON.
  QJsonDocument json() const;
  // The body as a JSON object; throws FormatError or ShapeError.
  QJsonObject jsonObject() const;
};

}  // namespace orvane
