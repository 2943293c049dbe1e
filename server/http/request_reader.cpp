/*
 * Turns one connection's incoming bytes into requests with a small state machine: append() grows
 * the buffer, next() dispatches on phase_, and readHead, takeBody and readChunked consume the
 * buffer and move phase_ on until a request is complete or refused. The head is parsed in one pass
 * once its blank line has arrived. It fixes the body's framing and its limit from the route's
 * rule, and decides whether the caller must first check a session or send 100 Continue. take()
 * hands the request over and returns to the head phase, leaving any bytes of a following request
 * in the buffer. Once refused, next() answers refused for good, because buffer and body were
 * cleared.
 */
#include "request_reader.h"

#include <QUrl>

#include <string_view>

namespace orvane::server {

namespace {

// A chunk-size line is a few hex digits and perhaps extensions; more is not a chunked body.
constexpr qsizetype chunkLineLimit = 1024;

// Bytes above 127 fail whether char is signed (they are negative and caught by c <= ' ') or
// unsigned (caught by c >= 127), so "GET" passes while "" and "GE T" do not.
bool isToken(const QByteArray& text)
{
  if (text.isEmpty())
    return false;
  for (const char c : text) {
    if (c <= ' ' || c >= 127 || std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos)
      return false;
  }
  return true;
}

// Digits only, as a length must be; none for anything else or a number past 63 bits.
std::optional<qint64> decimalLength(const QByteArray& text)
{
  // Eighteen digits keep value * 10 inside qint64: the largest, eighteen nines, is below 2^63 - 1,
  // about 9.22e18, so the loop cannot overflow.
  if (text.isEmpty() || text.size() > 18)
    return std::nullopt;
  qint64 value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Fifteen hex digits are at most 60 bits, so toLongLong cannot overflow; it accepts a sign, hence
// the check that the value is not negative.
std::optional<qint64> hexLength(const QByteArray& text)
{
  if (text.isEmpty() || text.size() > 15)
    return std::nullopt;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok, 16);
  return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

// Every chunked phase goes to readChunked, which loops through chunk lines, data and ends until it
// runs out of bytes or the request finishes.
RequestReader::Step RequestReader::next()
{
  switch (phase_) {
  case Phase::head: return readHead();
  case Phase::body:
    if (!takeBody())
      return Step::waiting;
    phase_ = Phase::complete;
    return Step::complete;
  case Phase::chunkSize:
  case Phase::chunkData:
  case Phase::chunkEnd:
  case Phase::trailers: return readChunked();
  case Phase::complete: return Step::complete;
  case Phase::refused: return Step::refused;
  }
  return Step::waiting;
}

// The buffer is kept: bytes of a pipelined next request stay in it, and the next call to next()
// parses their head.
Request RequestReader::take()
{
  Request taken = std::move(request_);
  request_ = Request();
  phase_ = Phase::head;
  return taken;
}

bool RequestReader::takeBody()
{
  // Takes no more than the body or chunk still owes, so with 10 bytes remaining and 25 buffered it
  // moves 10 and leaves 15 for what follows.
  const qsizetype taken = qsizetype(std::min<qint64>(remaining_, buffer_.size()));
  request_.body.append(buffer_.constData(), taken);
  buffer_.remove(0, taken);
  remaining_ -= taken;
  return remaining_ == 0;
}

std::optional<QByteArray> RequestReader::takeLine()
{
  // Only CRLF ends a line here; a bare LF stays part of the line.
  const qsizetype end = buffer_.indexOf("\r\n");
  if (end < 0)
    return std::nullopt;
  QByteArray line = buffer_.left(end);
  buffer_.remove(0, end + 2);
  return line;
}

RequestReader::Step RequestReader::readHead()
{
  // Empty lines between requests are tolerated, as clients may send one after a body.
  while (buffer_.startsWith("\r\n"))
    buffer_.remove(0, 2);
  // With headLimit at 16384, a buffer of 16388 bytes without CRLFCRLF could only find its
  // terminator starting at 16385 or later, which is past the limit.
  const qsizetype end = buffer_.indexOf("\r\n\r\n");
  // Without an end yet, only once no end to come could be within the limit.
  if (end > headLimit || (end < 0 && buffer_.size() >= headLimit + 4))
    return refuse(431, QStringLiteral("The request head is too large"));
  if (end < 0)
    return Step::waiting;
  // Splitting on LF and chopping a trailing CR per line accepts bare LF line ends inside the head;
  // split always yields at least one element, so first() exists.
  const QList<QByteArray> lines = buffer_.left(end).split('\n');
  buffer_.remove(0, end + 4);

  // Exactly three parts: "GET /a HTTP/1.1" passes, while a doubled space adds an empty part and is
  // refused.
  const QList<QByteArray> requestLine = lines.first().chopped(lines.first().endsWith('\r') ? 1 : 0).split(' ');
  if (requestLine.size() != 3 || !isToken(requestLine[0]) || !requestLine[1].startsWith('/'))
    return refuse(400, QStringLiteral("Malformed request line"));
  const QByteArray& version = requestLine[2];
  if (version != "HTTP/1.1" && version != "HTTP/1.0")
    return refuse(505, QStringLiteral("Only HTTP/1.1 is served"));
  const QUrl target = QUrl::fromEncoded(requestLine[1]);
  if (!target.isValid())
    return refuse(400, QStringLiteral("Malformed request target"));
  request_.method = requestLine[0];
  // path() is the decoded path the router matches against; the query keeps its own parsed form.
  request_.path = target.path();
  request_.query = QUrlQuery(target);

  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].chopped(lines[i].endsWith('\r') ? 1 : 0);
    const qsizetype colon = line.indexOf(':');
    // Folded lines and names with spaces are ways to smuggle a second meaning past proxies.
    if (colon <= 0 || !isToken(line.left(colon)))
      return refuse(400, QStringLiteral("Malformed header field"));
    const QByteArray name = line.left(colon).toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    // Only these three names are refused when repeated, since a second value would change how the
    // body is framed or where the request goes.
    if (request_.headers.contains(name) && (name == "content-length" || name == "transfer-encoding" || name == "host"))
      return refuse(400, QStringLiteral("Repeated %1 header").arg(QString::fromLatin1(name)));
    request_.headers.insert(name, value);
  }

  const QByteArray connection = request_.header("connection").toLower();
  // HTTP/1.1 stays open unless "close" appears anywhere in the lowered value; HTTP/1.0 closes
  // unless "keep-alive" does.
  keepAlive_ = version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
  // The route rule is asked only now, with method and path known, and its limit governs both the
  // length check and every chunk.
  const BodyRule rule = rulesFor_(request_.method, request_.path);
  limit_ = rule.limit;
  continueWanted_ = request_.header("expect").toLower() == "100-continue";

  if (request_.headers.contains("transfer-encoding")) {
    if (request_.headers.contains("content-length"))
      return refuse(400, QStringLiteral("A body cannot have both a length and a transfer coding"));
    // Only the exact value "chunked" is accepted, so a list of codings is refused with 501.
    if (request_.header("transfer-encoding").toLower() != "chunked")
      return refuse(501, QStringLiteral("Only the chunked transfer coding is supported"));
    phase_ = Phase::chunkSize;
  } else {
    const QByteArray declared = request_.header("content-length");
    // An empty Content-Length value counts as a body of zero bytes.
    const std::optional<qint64> length = declared.isEmpty() ? std::optional<qint64>(0) : decimalLength(declared);
    if (!length)
      return refuse(400, QStringLiteral("Malformed Content-Length"));
    // A declared length over the limit is refused here, before a byte of the body is read.
    if (*length > limit_)
      return refuseTooLarge();
    remaining_ = *length;
    phase_ = Phase::body;
    // An empty body needs no 100 Continue, since the client has nothing to wait to send.
    if (*length == 0)
      continueWanted_ = false;
  }
  // After the checks of the head alone, which need no database.
  if (rule.sessionFirst)
    return Step::sessionCheckWanted;
  // Routes without a session check go on at once as if the check had passed.
  return sessionChecked();
}

// continueWanted is reported once and cleared, so the caller's following next() reads the body
// instead of asking again.
RequestReader::Step RequestReader::sessionChecked()
{
  if (continueWanted_) {
    continueWanted_ = false;
    return Step::continueWanted;
  }
  return next();
}

// Each case consumes what it can and breaks to run the loop again; the loop ends only by returning
// waiting, refused or complete.
RequestReader::Step RequestReader::readChunked()
{
  while (true) {
    switch (phase_) {
    case Phase::chunkSize: {
      const std::optional<QByteArray> line = takeLine();
      if (!line) {
        // The line so far, and perhaps the first half of its end.
        if (buffer_.size() > chunkLineLimit + 1)
          return refuse(400, QStringLiteral("Malformed chunked body"));
        return Step::waiting;
      }
      const qsizetype extension = line->indexOf(';');
      // Anything after ';' is dropped and the rest trimmed, so "1a ; x" is read as 26.
      const std::optional<qint64> size = hexLength((extension < 0 ? *line : line->left(extension)).trimmed());
      if (!size || line->size() > chunkLineLimit)
        return refuse(400, QStringLiteral("Malformed chunked body"));
      // Compared as the limit minus what has arrived, so a huge size cannot overflow a sum: with a
      // 1 MiB limit and 1,000,000 bytes in, a chunk of 0x10000 is refused.
      if (*size > limit_ - request_.body.size())
        return refuseTooLarge();
      remaining_ = *size;
      // A chunk of size zero is the last chunk; the trailer section follows.
      phase_ = *size == 0 ? Phase::trailers : Phase::chunkData;
      break;
    }
    case Phase::chunkData:
      if (!takeBody())
        return Step::waiting;
      phase_ = Phase::chunkEnd;
      break;
    case Phase::chunkEnd:
      // Both bytes are needed before the CRLF after the data can be judged.
      if (buffer_.size() < 2)
        return Step::waiting;
      if (!buffer_.startsWith("\r\n"))
        return refuse(400, QStringLiteral("Malformed chunked body"));
      buffer_.remove(0, 2);
      phase_ = Phase::chunkSize;
      break;
    case Phase::trailers: {
      // Trailer fields are read past and not used.
      const std::optional<QByteArray> line = takeLine();
      if (!line) {
        // An unfinished trailer line counts towards the limit as well, so a line with no end
        // cannot grow the buffer without bound.
        if (trailerBytes_ + buffer_.size() > headLimit)
          return refuse(431, QStringLiteral("The request trailer is too large"));
        return Step::waiting;
      }
      trailerBytes_ += line->size() + 2;
      if (trailerBytes_ > headLimit)
        return refuse(431, QStringLiteral("The request trailer is too large"));
      if (line->isEmpty()) {
        // The counter is reset for the next request on the same connection.
        trailerBytes_ = 0;
        phase_ = Phase::complete;
        return Step::complete;
      }
      break;
    }
    default: return next();
    }
  }
}

// Clears buffer and body so nothing more of the request is parsed or held; refusal_ names the
// limit that was passed.
RequestReader::Step RequestReader::refuseTooLarge()
{
  phase_ = Phase::refused;
  refusal_ = Response::bodyTooLarge(limit_);
  buffer_.clear();
  request_.body.clear();
  return Step::refused;
}

// Same as refuseTooLarge but with a status and detail of the caller's choosing.
RequestReader::Step RequestReader::refuse(int status, const QString& detail)
{
  phase_ = Phase::refused;
  refusal_ = Response::detail(status, detail);
  buffer_.clear();
  request_.body.clear();
  return Step::refused;
}

}  // namespace orvane::server
