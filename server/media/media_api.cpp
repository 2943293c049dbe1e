/*
 * Serves stored audio and cover files over GET and honours a single HTTP byte range so that
 * players can seek. fileResponse first builds a 200 over the whole file. It then narrows that to a
 * 206 with Content-Range, or answers 416, depending on what parseRange makes of the Range header.
 * A header that parseRange cannot use falls back to the whole file.
 */
#include "media_api.h"

#include "media_files.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace orvane::server {

namespace {

struct ByteRange {
  qint64 first;
  qint64 last;
};

// One "bytes=a-b", "bytes=a-" or "bytes=-n" range; none when the header asks for something else
// (several ranges: the whole file is sent instead) or is invalid (b before a), and an empty range
// when unsatisfiable. Positions too large for a number count as past any file's end.
std::optional<std::optional<ByteRange>> parseRange(const QByteArray& header, qint64 size)
{
  // Digits only, so no sign can appear; "bytes=100-" gives first 100 and last size-1.
  static const QRegularExpression shape(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
  const QRegularExpressionMatch match = shape.match(QString::fromLatin1(header).trimmed());
  if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
    return std::nullopt;
  bool firstFits = true;
  bool lastFits = true;
  qint64 first = 0;
  qint64 last = size - 1;
  if (match.captured(1).isEmpty()) {
    const qint64 suffix = match.captured(2).toLongLong(&lastFits);
    // A suffix longer than the file starts at 0: "bytes=-500" of a 300-byte file sends all of it.
    // "bytes=-0" gives first = size, which is a 416.
    first = lastFits ? std::max<qint64>(0, size - suffix) : 0;
  } else {
    first = match.captured(1).toLongLong(&firstFits);
    if (!match.captured(2).isEmpty()) {
      const qint64 given = match.captured(2).toLongLong(&lastFits);
      // A start too large to parse with an end that parses would place the end before the start.
      if (lastFits && (!firstFits || given < first))
        return std::nullopt;
      if (lastFits)
        last = std::min(last, given);
    }
  }
  // This also covers an empty file, where any start of 0 or more is past the end.
  if (!firstFits || first >= size)
    return std::optional<ByteRange>();
  return std::optional<ByteRange>(ByteRange{first, last});
}

}  // namespace

Response fileResponse(const QString& path, const QByteArray& contentType, const QByteArray& rangeHeader)
{
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile())
    return Response::detail(404, QStringLiteral("Not Found"));
  const qint64 size = info.size();
  Response response{200, {{"Content-Type", contentType}, {"Accept-Ranges", "bytes"}, {"Cache-Control", "private, max-age=86400"}}};
  response.file = FileBody{path, 0, size};
  if (rangeHeader.isEmpty())
    return response;
  const auto range = parseRange(rangeHeader, size);
  if (!range)
    return response;
  // The 416 names the real size so the client can ask again.
  if (!*range)
    return Response{416, {{"Content-Range", "bytes */" + QByteArray::number(size)}}};
  const auto [first, last] = **range;
  response.status = 206;
  response.headers.append({"Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' +
                                                QByteArray::number(size)});
  // Both ends are inclusive, so 0-499 sends 500 bytes.
  response.file = FileBody{path, first, last - first + 1};
  return response;
}

void MediaApi::addRoutes(Router& router)
{
  for (const MediaKind kind : {MediaKind::Audio, MediaKind::Cover}) {
    // One route per kind; the id segment is the stored file name, which also picks the content
    // type.
    router.add("GET", mediaUrlPath(kind, QStringLiteral("{id}")), Access::anyone, [this, kind](Request& request) {
      const QString name = request.pathArguments.value(0);
      return fileResponse(mediaPath(context_, kind, name), contentTypeOf(name), request.header("range"));
    });
  }
}

}  // namespace orvane::server
