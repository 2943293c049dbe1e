#pragma once

#include "request_reader.h"

#include <QObject>
#include <QTimer>

#include <chrono>

class QTcpSocket;

namespace orvane::server {

// One client connection of the HTTP server. It reads the requests in small steps, one at a time:
// the next is read only once the reply to the last has gone out, so replies keep the order of
// the requests and a client that sends ahead waits in its own socket buffers, not in ours.
// A client that sends nothing for the idle limit while no request of its is being served is let
// go: kept-alive connections would otherwise hold a socket each for good. A head that takes
// longer than its limit to arrive is answered 408, and so is a body that arrives slower than its
// minimum rate: a client sending a byte now and then would otherwise hold the connection as long
// as it liked.
class HttpConnection final : public QObject {
  Q_OBJECT
public:
  // Serves one request; calls connection.replied() once its reply is written.
  using Serve = std::function<void(HttpConnection& connection, Request request, bool keepAlive)>;
  // Qt reads at most this much ahead of the reader.
  static constexpr qint64 readAhead = 256 * 1024;
  struct TimeLimits {
    std::chrono::milliseconds idle;  // nothing sent while no request of the client's is answered
    std::chrono::milliseconds head;  // from a head's first byte to its last
    // A body must bring this many bytes a second on average over every such window.
    std::chrono::milliseconds bodyWindow{std::chrono::seconds(30)};
    qint64 bodyBytesPerSecond = 1024;
  };

  // Becomes the socket's child; the socket deletes itself when the client leaves.
  HttpConnection(QTcpSocket* socket, RequestReader::BodyLimit limitFor, Serve serve, TimeLimits limits);

  QTcpSocket& socket() const { return *socket_; }
  // The reply to the last request has been written: the next request may be read.
  void replied();

private:
  void readRequests();
  void refuse(const Response& refusal);

  QTcpSocket* socket_;
  RequestReader reader_;
  Serve serve_;
  bool serving_ = false;
  bool refused_ = false;  // nothing more is read or answered
  QTimer idle_;
  QTimer headDeadline_;
  QTimer bodyPace_;
  qint64 bodyBytesInWindow_ = 0;
  qint64 bodyBytesPerWindow_ = 0;
};

}  // namespace orvane::server
