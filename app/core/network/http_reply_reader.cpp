/*
 * Parses one reply as a staged machine over a growing buffer. feed appends the received bytes and
 * loops, and each stage takes what it can, until one needs more bytes (false) or the reply is Done
 * (true). readHead picks the body stage from the headers and skips 1xx replies by staying in Head.
 * Every body byte passes through append, which enforces largestBody. closedCompletes settles a
 * body that runs until the close. Bad or oversized input throws FormatError.
 */
#include "http_reply_reader.h"

#include "core/failure/errors.h"

#include <QList>

#include <optional>

namespace orvane {

namespace {

constexpr qsizetype largestHead = 64 * 1024;

FormatError malformed(const char* why)
{
  return FormatError(QStringLiteral("Unexpected reply from the server: %1.").arg(QLatin1String(why)));
}

}  // namespace

bool HttpReplyReader::feed(const QByteArray& bytes)
{
  receivedAnything_ = receivedAnything_ || !bytes.isEmpty();
  buffer_ += bytes;
  // The loop lets one feed that carries several stages' bytes finish them all in one call, for
  // example an interim 100 reply followed by the real head and body.
  for (;;) {
    switch (stage_) {
    case Stage::Head:
      if (!readHead())
        return false;
      break;
    case Stage::Length: {
      // This takes no more than the declared length: with 10 bytes remaining and 25 buffered, 10
      // go to the body and 15 stay in buffer_.
      const qsizetype taken = std::min<qsizetype>(buffer_.size(), remaining_);
      append(buffer_.left(taken));
      buffer_.remove(0, taken);
      remaining_ -= taken;
      if (remaining_ > 0)
        return false;
      stage_ = Stage::Done;
      break;
    }
    case Stage::Chunks:
      if (!readChunks())
        return false;
      break;
    case Stage::UntilClose:
      append(buffer_);
      buffer_.clear();
      return false;
    case Stage::Done:
      return true;
    }
  }
}

bool HttpReplyReader::closedCompletes()
{
  if (stage_ != Stage::UntilClose)
    return stage_ == Stage::Done;
  stage_ = Stage::Done;
  return true;
}

void HttpReplyReader::append(const QByteArray& bytes)
{
  if (body_.size() + bytes.size() > largestBody)
    throw malformed("the reply is too large");
  body_ += bytes;
}

bool HttpReplyReader::readHead()
{
  // Lines are split on '\n' and so keep their '\r'. trimmed() removes it from the status line, the
  // names and the values.
  const qsizetype end = buffer_.indexOf("\r\n\r\n");
  if (end < 0) {
    if (buffer_.size() > largestHead)
      throw malformed("the reply's headers never end");
    return false;
  }
  const QList<QByteArray> lines = buffer_.left(end).split('\n');
  buffer_.remove(0, end + 4);

  const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
  bool isNumber = false;
  status_ = statusLine.value(1).toInt(&isNumber);
  if (!statusLine.first().startsWith("HTTP/1.") || !isNumber || status_ < 100 || status_ > 999)
    throw malformed("no HTTP status line");
  const bool http10 = statusLine.first() == "HTTP/1.0";

  QByteArray connection;
  QByteArray transferEncoding;
  std::optional<QByteArray> contentLength;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon <= 0)
      throw malformed("a header line without a name");
    const QByteArray name = lines[i].left(colon).trimmed().toLower();
    const QByteArray value = lines[i].mid(colon + 1).trimmed();
    if (name == "content-type")
      contentType_ = value;
    else if (name == "content-length")
      contentLength = value;
    else if (name == "transfer-encoding")
      transferEncoding = value.toLower();
    else if (name == "connection")
      connection = value.toLower();
  }

  if (status_ < 200) {
    // An interim reply; the real one follows.
    contentType_.clear();
    // The stage stays Head, so feed's loop parses the next head from what is left in buffer_.
    return true;
  }
  // HTTP/1.0 closes unless the reply says keep-alive, and 1.1 stays open unless it says close. A
  // "HTTP/1.0" reply with no Connection header gives false.
  keepAlive_ = http10 ? connection == "keep-alive" : connection != "close";
  // Chunked framing wins over Content-Length when both are present. The value was lowercased, so
  // "gzip, Chunked" still counts.
  if (transferEncoding.endsWith("chunked")) {
    stage_ = Stage::Chunks;
  } else if (contentLength) {
    bool valid = false;
    remaining_ = contentLength->toLongLong(&valid);
    if (!valid || remaining_ < 0)
      throw malformed("a Content-Length that is not a number");
    if (remaining_ > largestBody)
      throw malformed("the reply is too large");
    stage_ = Stage::Length;
  } else if (status_ == 204 || status_ == 304) {
    stage_ = Stage::Done;
  } else {
    stage_ = Stage::UntilClose;
    keepAlive_ = false;
  }
  return true;
}

bool HttpReplyReader::readChunks()
{
  for (;;) {
    const qsizetype lineEnd = buffer_.indexOf("\r\n");
    if (lineEnd < 0) {
      if (buffer_.size() > largestHead)
        throw malformed("a chunk size line never ends");
      return false;
    }
    bool valid = false;
    // The size is hexadecimal, read before any ';' extension: "1a;x=y" gives 26.
    const qint64 size = buffer_.left(lineEnd).split(';').first().trimmed().toLongLong(&valid, 16);
    if (!valid || size < 0 || size > largestBody)
      throw malformed("a chunk of no valid size");
    if (size == 0) {
      // The last chunk; trailers, if any, end with an empty line.
      if (buffer_.mid(lineEnd, 4) != "\r\n\r\n" && buffer_.indexOf("\r\n\r\n", lineEnd) < 0)
        return false;
      buffer_.clear();
      stage_ = Stage::Done;
      return true;
    }
    // This waits until the size line's CRLF, the data and its trailing CRLF are all buffered. A
    // 5-byte chunk after a 1-byte size line needs 1+2+5+2 = 10 bytes.
    if (buffer_.size() < lineEnd + 2 + size + 2)
      return false;
    append(buffer_.mid(lineEnd + 2, size));
    buffer_.remove(0, lineEnd + 2 + size + 2);
  }
}

}  // namespace orvane
