#pragma once

#include "http_types.h"

#include <functional>

namespace orvane::server {

// Reads the HTTP/1.1 requests of one connection from its bytes as they arrive, and holds no more
// of a body than the request's route takes: a declared length over the limit is refused from the
// head, before any of the body is read, and a chunked body is refused where it passes the limit.
// Whoever feeds it reads from the socket in small steps, so a client that sends more than it may
// never makes the server hold it.
class RequestReader {
public:
  // What body a request may bring, from its method and path.
  using BodyRules = std::function<BodyRule(const QByteArray& method, const QString& path)>;
  // A head (request line and header fields) longer than this is refused.
  static constexpr qsizetype headLimit = 16 * 1024;

  enum class Step {
    waiting,         // more bytes are needed
    sessionCheckWanted,  // the head is in; check its session, then sessionChecked() before feeding on
    continueWanted,      // the client waits for "100 Continue" before its body; then feed on
    complete,        // take() hands the request over
    refused,         // refusal() is the answer; nothing more is read from the connection
  };

  explicit RequestReader(BodyRules rulesFor) : rulesFor_(std::move(rulesFor)) {}

  void append(const QByteArray& bytes) { buffer_ += bytes; }
  Step next();
  // The head's session was found live; reading goes on where it stopped.
  Step sessionChecked();
  // The request read so far: after sessionCheckWanted, its head.
  const Request& head() const { return request_; }
  // The request read, after `complete`; the reader goes on with the next one.
  Request take();
  // Part of a request's head has arrived, not all of it.
  bool headUnderway() const { return phase_ == Phase::head && !buffer_.isEmpty(); }
  // A head has been read and its body is still arriving.
  bool bodyUnderway() const { return phase_ != Phase::head && phase_ != Phase::complete && phase_ != Phase::refused; }
  // Whether the connection may serve another request after the one taken.
  bool keepsAlive() const { return keepAlive_; }
  const Response& refusal() const { return refusal_; }

private:
  enum class Phase { head, body, chunkSize, chunkData, chunkEnd, trailers, complete, refused };

  Step readHead();
  Step readChunked();
  Step refuse(int status, const QString& detail);
  Step refuseTooLarge();
  // Moves what has arrived of the body (or of the chunk) into the request; true once all is in.
  bool takeBody();
  // One line ending in CRLF from the buffer, without it; none while it is incomplete.
  std::optional<QByteArray> takeLine();

  BodyRules rulesFor_;
  QByteArray buffer_;
  Phase phase_ = Phase::head;
  Request request_;
  qsizetype limit_ = 0;
  qint64 remaining_ = 0;  // of the body, or of the current chunk
  qsizetype trailerBytes_ = 0;
  bool keepAlive_ = true;
  bool continueWanted_ = false;
  Response refusal_;
};

}  // namespace orvane::server
