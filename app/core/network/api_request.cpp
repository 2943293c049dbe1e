/*
 * Encodes request bodies as JSON with their field order kept, and decodes reply bodies by their
 * declared charset. ApiReply's readers build on each other: text decodes the bytes, json parses
 * that text, and jsonObject also requires an object at the top level.
 */
#include "api_request.h"

#include "core/failure/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

namespace orvane {

namespace {

QByteArray charsetOf(const QByteArray& contentType)
{
  for (const QByteArray& part : contentType.split(';')) {
    const QByteArray parameter = part.trimmed();
    if (parameter.toLower().startsWith("charset="))
      return parameter.mid(8).trimmed().replace('"', "");
  }
  return {};
}

}  // namespace

QByteArray encodeJsonObject(const JsonFields& fields)
{
  QByteArray text = "{";
  for (const auto& [name, value] : fields) {
    if (text.size() > 1)
      text += ',';
    // A one-element array is the simplest way to have Qt write (and escape) a single value.
    const QByteArray pair = QJsonDocument(QJsonArray{name, value}).toJson(QJsonDocument::Compact);
    // comma is the index of the comma in [name,value], because Qt writes the name alike in both
    // arrays. Example: name "a", value 1 gives ["a",1] and comma 4. The name "a" and the value 1
    // are cut out and joined by a colon.
    const qsizetype comma = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact).size() - 1;
    text += pair.mid(1, comma - 1) + ':' + pair.mid(comma + 1, pair.size() - comma - 2);
  }
  return text + '}';
}

QJsonObject objectOf(const JsonFields& fields)
{
  QJsonObject object;
  for (const auto& [name, value] : fields)
    object.insert(name, value);
  return object;
}

QString ApiReply::text() const
{
  const QByteArray charset = charsetOf(contentType);
  if (charset.isEmpty()) {
    // Without a charset, only application/json (parameters and case ignored) is read as UTF-8.
    // Anything else is read as Latin-1, which maps every byte.
    const bool json = contentType.split(';').first().trimmed().toLower() == "application/json";
    return json ? QString::fromUtf8(body) : QString::fromLatin1(body);
  }
  QStringDecoder decoder(charset.constData());
  // An unknown charset name falls back to Latin-1 instead of throwing.
  if (!decoder.isValid())
    return QString::fromLatin1(body);
  return decoder.decode(body);
}

QJsonDocument ApiReply::json() const
{
  QJsonParseError error;
  // The decoded text is encoded back to UTF-8 because fromJson takes bytes, so a body in another
  // charset still parses.
  const QJsonDocument document = QJsonDocument::fromJson(text().toUtf8(), &error);
  if (error.error != QJsonParseError::NoError)
    throw FormatError(QStringLiteral("Reply is not JSON: ") + error.errorString());
  return document;
}

QJsonObject ApiReply::jsonObject() const
{
  const QJsonDocument document = json();
  if (!document.isObject())
    throw ShapeError(QStringLiteral("Unexpected reply from the server: expected an object."));
  return document.object();
}

}  // namespace orvane
