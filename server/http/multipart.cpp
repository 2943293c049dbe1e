/*
 * Splits a multipart/form-data body into its named parts. readFormParts takes the boundary from
 * the Content-Type and walks the body from delimiter to delimiter, passing each slice to readPart,
 * which reads the part's headers and keeps the bytes after its blank line. Any deviation throws an
 * HttpError: 415 for a wrong content type, 400 for a malformed body.
 */
#include "multipart.h"

#include "http_error.h"

namespace orvane::server {

namespace {

HttpError malformed(const QString& why) { return HttpError(400, QStringLiteral("Malformed form data: ") + why); }

// The value of one parameter ("name=value" or name="quoted value") of a header such as
// Content-Type or Content-Disposition; none when absent.
std::optional<QByteArray> headerParameter(const QByteArray& header, const QByteArray& wanted)
{
  // Parameters begin after the first ';', so the leading value (the media type or "form-data") is
  // never taken for one.
  qsizetype at = header.indexOf(';');
  while (at >= 0 && at < header.size()) {
    ++at;
    while (at < header.size() && header[at] == ' ')
      ++at;
    const qsizetype equals = header.indexOf('=', at);
    if (equals < 0)
      return std::nullopt;
    const QByteArray name = header.mid(at, equals - at).trimmed().toLower();
    QByteArray value;
    at = equals + 1;
    if (at < header.size() && header[at] == '"') {
      // A quoted value runs to the next unescaped quote, and a backslash keeps the character after
      // it, so "a\"b" yields a"b.
      for (++at; at < header.size() && header[at] != '"'; ++at) {
        if (header[at] == '\\' && at + 1 < header.size())
          ++at;
        value += header[at];
      }
      at = header.indexOf(';', at);
    } else {
      const qsizetype end = header.indexOf(';', at);
      value = header.mid(at, end < 0 ? -1 : end - at).trimmed();
      at = end;
    }
    if (name == wanted)
      return value;
  }
  return std::nullopt;
}

FormPart readPart(const QByteArray& raw)
{
  const qsizetype headersEnd = raw.indexOf("\r\n\r\n");
  if (headersEnd < 0)
    throw malformed(QStringLiteral("a part has no header end"));
  FormPart part;
  bool hasDisposition = false;
  for (const QByteArray& line : raw.left(headersEnd).split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
      continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-type") {
      part.contentType = value;
    } else if (name == "content-disposition") {
      const std::optional<QByteArray> fieldName = headerParameter(value, "name");
      if (!value.toLower().startsWith("form-data") || !fieldName)
        throw malformed(QStringLiteral("a part is not a named form field"));
      hasDisposition = true;
      part.name = QString::fromUtf8(*fieldName);
      if (const std::optional<QByteArray> fileName = headerParameter(value, "filename"))
        part.fileName = QString::fromUtf8(*fileName);
    }
  }
  if (!hasDisposition)
    throw malformed(QStringLiteral("a part has no Content-Disposition"));
  // 4 skips the blank line's "\r\n\r\n". The caller has already cut the slice before the "\r\n"
  // that precedes the next delimiter, so that line end is not part of the body.
  part.body = raw.mid(headersEnd + 4);
  return part;
}

}  // namespace

QList<FormPart> readFormParts(const QByteArray& contentType, const QByteArray& body)
{
  const std::optional<QByteArray> boundary = headerParameter(contentType, "boundary");
  if (!contentType.trimmed().toLower().startsWith("multipart/form-data") || !boundary || boundary->isEmpty())
    throw HttpError(415, QStringLiteral("Expected multipart/form-data"));
  const QByteArray delimiter = "--" + *boundary;
  // The first delimiter either opens the body or follows a line end, so any preamble before it is
  // skipped.
  qsizetype at = body.startsWith(delimiter) ? 0 : body.indexOf("\r\n" + delimiter);
  if (at < 0)
    throw malformed(QStringLiteral("no boundary"));
  // Afterwards at points just past the first delimiter. With boundary "xyz" at the body's start,
  // at is 5; found after a preamble at index 10, it is 10 + 5 + 2 = 17.
  at += body.startsWith(delimiter) && at == 0 ? delimiter.size() : delimiter.size() + 2;

  QList<FormPart> parts;
  const QByteArray separator = "\r\n" + delimiter;
  while (true) {
    // "--" right after a delimiter closes the form, and anything after it is ignored.
    if (body.mid(at, 2) == "--")
      return parts;
    if (body.mid(at, 2) != "\r\n")
      throw malformed(QStringLiteral("a boundary is not followed by a line end"));
    at += 2;
    const qsizetype end = body.indexOf(separator, at);
    if (end < 0)
      throw malformed(QStringLiteral("the body ends inside a part"));
    parts.append(readPart(body.mid(at, end - at)));
    at = end + separator.size();
  }
}

}  // namespace orvane::server
