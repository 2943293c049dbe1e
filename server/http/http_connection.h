#pragma once

#include "request_reader.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QTcpSocket;

namespace orvane::server {

// One client connection of the HTTP server. It reads the requests in small steps, one at a time:
// the next is read only once the reply to the last has gone out, so replies keep the order of
// the requests and a client that sends ahead waits in its own socket buffers, not in ours.
// A head whose route takes a large body only from a signed-in user has its session checked before
// the body is read.
// A client that sends nothing for the idle limit while no request of its is being served is let
// go: kept-alive connections would otherwise hold a socket each for good. A head that takes
// longer than its limit to arrive is answered 408, and so is a body that arrives slower than its
// minimum rate: a client sending a byte now and then would otherwise hold the connection as long
// as it liked. Replies likewise: a client that reads slower than that rate for longer than the
// idle limit is cut off, as unsent data would otherwise keep its socket for good.
class HttpConnection final : public QObject {
  Q_OBJECT
public:
  // Serves one request; calls connection.replied() once its reply is written.
  using Serve = std::function<void(HttpConnection& connection, Request request, bool keepAlive)>;
  // Checks the session of a head whose body waits; calls connection.sessionChecked() with the
  // refusal, if any.
  using CheckSession = std::function<void(HttpConnection& connection, const Request& head)>;
  // Qt reads at most this much ahead of the reader.
  static constexpr qint64 readAhead = 256 * 1024;
  // Replies a client has not taken yet: past this, its next request waits until it reads, so a
  // client that sends and never reads cannot make the server hold its answers without end.
  static constexpr qint64 unreadRepliesLimit = 1024 * 1024;
  struct TimeLimits {
    std::chrono::milliseconds idle;  // nothing sent while no request of the client's is answered
    std::chrono::milliseconds head;  // from a head's first byte to its last
    // A body must bring (and a reply, once slow for longer than the idle limit, take) this many
    // bytes a second on average over every such window.
    std::chrono::milliseconds bodyWindow{std::chrono::seconds(30)};
    qint64 bodyBytesPerSecond = 1024;
  };

  // Becomes the socket's child; the socket deletes itself when the client leaves.
  HttpConnection(QTcpSocket* socket, RequestReader::BodyRules rulesFor, CheckSession checkSession, Serve serve,
                 TimeLimits limits);

  QTcpSocket& socket() const { return *socket_; }
  // The reply to the last request has been written: the next request may be read.
  void replied();
  // The answer of checkSession: with a refusal, that is the reply and the body is never read.
  void sessionChecked(const std::optional<Response>& refusal);

private:
  void readRequests();
  // Acts on a step of the reader; false when reading stops for now.
  bool take(RequestReader::Step step);
  void refuse(const Response& refusal);
  void checkReplyPace();

  QTcpSocket* socket_;
  RequestReader reader_;
  CheckSession checkSession_;
  Serve serve_;
  bool serving_ = false;
  bool checkingSession_ = false;
  bool awaitingReader_ = false;
  bool refused_ = false;  // nothing more is read or answered
  QTimer idle_;
  QTimer headDeadline_;
  QTimer bodyPace_;
  qint64 bodyBytesInWindow_ = 0;
  qint64 bodyBytesPerWindow_ = 0;
  QTimer replyPace_;
  qint64 replyBytesInWindow_ = 0;
  std::chrono::milliseconds slowReplyFor_{0};
  std::chrono::milliseconds slowReplyLimit_;
};

}  // namespace orvane::server
