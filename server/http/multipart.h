#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace orvane::server {

struct FormPart {
  QString name;
  std::optional<QString> fileName;  // only file parts have one
  QByteArray contentType;
  QByteArray body;
};

// The parts of a multipart/form-data body in their order. Throws HttpError 400 when the content
// type is not multipart/form-data with a boundary or the body is not well-formed.
QList<FormPart> readFormParts(const QByteArray& contentType, const QByteArray& body);

}  // namespace orvane::server
