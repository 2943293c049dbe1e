#pragma once

#include <QByteArray>

namespace orvane {

// Reads one HTTP/1.1 reply from the bytes of a connection as they arrive: the status line and
// headers, then a body by its length, in chunks, or up to the connection's close. Interim 1xx
// replies are passed over.
class HttpReplyReader {
public:
  // Larger replies are refused: the upload's answers are small JSON objects.
  static constexpr qsizetype largestBody = 16 * 1024 * 1024;

  // Takes the next received bytes; true once the reply is complete. Throws FormatError for bytes
  // that are not an HTTP reply.
  bool feed(const QByteArray& bytes);
  // The connection closed: true when that completes a reply read up to the close.
  bool closedCompletes();

  bool receivedAnything() const { return receivedAnything_; }
  int status() const { return status_; }
  const QByteArray& contentType() const { return contentType_; }
  const QByteArray& body() const { return body_; }
  // Whether the connection may carry the next request.
  bool keepsConnection() const { return keepAlive_; }

private:
  enum class Stage { Head, Length, Chunks, UntilClose, Done };
  bool readHead();
  bool readChunks();
  void append(const QByteArray& bytes);

  Stage stage_ = Stage::Head;
  QByteArray buffer_;
  bool receivedAnything_ = false;
  int status_ = 0;
  QByteArray contentType_;
  QByteArray body_;
  qint64 remaining_ = 0;
  bool keepAlive_ = true;
};

}  // namespace orvane
