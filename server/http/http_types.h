#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace orvane::server {

// One request as the handlers see it.
struct Request {
  QByteArray method;
  QString path;
  QUrlQuery query;
  QHash<QByteArray, QByteArray> headers;  // lower-case names
  QByteArray body;
  QStringList pathArguments;  // the route pattern's captures, in order
  QString userId;             // set for routes that need a signed-in user

  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  // A query parameter as an HTML form sends it ("+" is a space).
  QString formValue(const QString& name) const;
  bool hasQuery(const QString& name) const { return query.hasQueryItem(name); }
  // "http://host:port" as the client reached the server, for links handed out.
  QString origin() const;
};

// A file (or part of one) sent as the body.
struct FileBody {
  QString path;
  qint64 offset = 0;
  qint64 length = 0;
};

struct Response {
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  std::optional<FileBody> file;

  static Response json(int status, const QJsonDocument& document);
  static Response noContent() { return Response{204}; }
  // {"detail": text}
  static Response detail(int status, const QString& text);
  static Response html(int status, const QString& page);
};

}  // namespace orvane::server
