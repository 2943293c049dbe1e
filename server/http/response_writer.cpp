/*
 * Sends a Response over a QTcpSocket: writeResponse builds the status line and headers, then
 * either writes an in-memory body or hands a file body to a FileStreamer. The streamer reads the
 * file in pieces of up to 1 MiB each time the socket's bytesWritten signal fires. Both paths
 * finish alike, closing the connection when asked or else calling `written`.
 */
#include "response_writer.h"

#include <QFile>
#include <QTcpSocket>

#include <memory>

namespace orvane::server {

namespace {

// Also caps the socket's backlog: more of the file is read only while less than this waits to be
// sent.
constexpr qint64 pieceSize = 1024 * 1024;

// Codes not listed still get a well-formed status line with a generic phrase.
QByteArray reasonPhrase(int status)
{
  switch (status) {
  case 200: return "OK";
  case 201: return "Created";
  case 202: return "Accepted";
  case 204: return "No Content";
  case 206: return "Partial Content";
  case 400: return "Bad Request";
  case 401: return "Unauthorized";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 405: return "Method Not Allowed";
  case 408: return "Request Timeout";
  case 409: return "Conflict";
  case 413: return "Content Too Large";
  case 416: return "Range Not Satisfiable";
  case 422: return "Unprocessable Content";
  case 429: return "Too Many Requests";
  case 431: return "Request Header Fields Too Large";
  case 500: return "Internal Server Error";
  case 501: return "Not Implemented";
  case 503: return "Service Unavailable";
  case 505: return "HTTP Version Not Supported";
  default: return "Status";
  }
}

// Sends the rest of a file whenever the socket has written what it had.
class FileStreamer final : public QObject {
public:
  // Parented to the socket, so the streamer goes when the socket does; if the file cannot be
  // opened or sought, the head already promised a length no body can meet, so the socket is
  // aborted.
  FileStreamer(QTcpSocket& socket, const FileBody& body, bool closeAfter, std::function<void()> written)
      : QObject(&socket), socket_(socket), file_(body.path), remaining_(body.length), closeAfter_(closeAfter),
        written_(std::move(written))
  {
    if (!file_.open(QIODevice::ReadOnly) || !file_.seek(body.offset)) {
      socket_.abort();
      deleteLater();
      return;
    }
    connect(&socket_, &QTcpSocket::bytesWritten, this, &FileStreamer::writeMore);
    writeMore();
  }

private:
  void writeMore()
  {
    // With 300 KiB queued, one piece of up to 1 MiB is read and the loop stops once the backlog
    // reaches 1 MiB; bytesWritten calls it again.
    while (remaining_ > 0 && socket_.bytesToWrite() < pieceSize) {
      const QByteArray piece = file_.read(std::min(pieceSize, remaining_));
      // An empty read before the promised length means the file ended early, so the connection is
      // aborted.
      if (piece.isEmpty()) {
        socket_.abort();
        break;
      }
      remaining_ -= piece.size();
      socket_.write(piece);
    }
    if (remaining_ <= 0) {
      // Disconnected before deleteLater so no further bytesWritten reaches a streamer about to go.
      disconnect(&socket_, nullptr, this, nullptr);
      if (closeAfter_)
        socket_.disconnectFromHost();
      else if (written_)
        written_();
      deleteLater();
    }
  }

  QTcpSocket& socket_;
  QFile file_;
  qint64 remaining_;
  bool closeAfter_;
  std::function<void()> written_;
};

}  // namespace

void writeResponse(QTcpSocket& socket, const Response& response, bool closeAfter, bool headOnly,
                   std::function<void()> written)
{
  const qint64 length = response.file ? response.file->length : response.body.size();
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers)
    head += name + ": " + value + "\r\n";
  // Browsers open shared pages and media: they take every body as the type it is sent as.
  head += "X-Content-Type-Options: nosniff\r\n";
  // A 204 carries no Content-Length, as it has no body.
  if (response.status != 204)
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  if (closeAfter)
    head += "Connection: close\r\n";
  head += "\r\n";
  socket.write(head);

  // For HEAD the length is still advertised, but neither file nor body is sent.
  if (response.file && !headOnly) {
    new FileStreamer(socket, *response.file, closeAfter, std::move(written));
    return;
  }
  if (response.status != 204 && !headOnly)
    socket.write(response.body);
  // A closing connection serves nothing more.
  if (closeAfter)
    socket.disconnectFromHost();
  else if (written)
    written();
}

}  // namespace orvane::server
