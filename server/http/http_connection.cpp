#include "http_connection.h"

#include "response_writer.h"

#include <QTcpSocket>
#include <QTimer>

#if defined(Q_OS_LINUX)
#  include <sys/socket.h>
#endif

namespace orvane::server {

namespace {

// How long a refused client may go on sending (read and dropped) before the connection is cut.
constexpr std::chrono::seconds lingerLimit{2};

// Ends the sending side only. Closing outright while the client still sends would answer its
// data with a reset, which can destroy the refusal before the client reads it.
void stopSending(QTcpSocket& socket)
{
#if defined(Q_OS_LINUX)
  ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
#else
  socket.disconnectFromHost();
#endif
}

}  // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, RequestReader::BodyRules rulesFor, CheckSession checkSession,
                               Serve serve, TimeLimits limits)
    : QObject(socket), socket_(socket), reader_(std::move(rulesFor)), checkSession_(std::move(checkSession)),
      serve_(std::move(serve))
{
  headDeadline_.setSingleShot(true);
  headDeadline_.setInterval(limits.head);
  connect(&headDeadline_, &QTimer::timeout, this, [this] {
    if (!serving_ && !refused_ && reader_.headUnderway())
      refuse(Response::detail(408, QStringLiteral("The request took too long to arrive")));
  });
  bodyBytesPerWindow_ = limits.bodyBytesPerSecond * limits.bodyWindow.count() / 1000;
  bodyPace_.setInterval(limits.bodyWindow);
  connect(&bodyPace_, &QTimer::timeout, this, [this] {
    if (bodyBytesInWindow_ < bodyBytesPerWindow_ && !serving_ && !refused_ && reader_.bodyUnderway())
      refuse(Response::detail(408, QStringLiteral("The request body arrived too slowly")));
    bodyBytesInWindow_ = 0;
  });
  slowReplyLimit_ = limits.idle;
  replyPace_.setInterval(limits.bodyWindow);
  connect(&replyPace_, &QTimer::timeout, this, &HttpConnection::checkReplyPace);
  connect(socket_, &QTcpSocket::bytesWritten, this, [this](qint64 written) {
    replyBytesInWindow_ += written;
    if (awaitingReader_ && socket_->bytesToWrite() <= unreadRepliesLimit) {
      awaitingReader_ = false;
      idle_.start();
      readRequests();
    }
  });
  replyPace_.start();
  idle_.setSingleShot(true);
  idle_.setInterval(limits.idle);
  connect(&idle_, &QTimer::timeout, this, [this] {
    if (!serving_ && !refused_)
      socket_->disconnectFromHost();
  });
  idle_.start();
  socket_->setReadBufferSize(readAhead);
  connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
  connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
  // What the gate peeked at is already waiting.
  QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

void HttpConnection::replied()
{
  serving_ = false;
  if (socket_->bytesToWrite() > unreadRepliesLimit) {
    // bytesWritten reads on; a reader that has stopped is cut off by the reply's pace.
    awaitingReader_ = true;
    return;
  }
  idle_.start();
  QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

void HttpConnection::sessionChecked(const std::optional<Response>& refusal)
{
  checkingSession_ = false;
  if (refusal) {
    refuse(*refusal);
    return;
  }
  idle_.start();
  if (take(reader_.sessionChecked()))
    readRequests();
}

void HttpConnection::readRequests()
{
  const auto reading = [this] { return !serving_ && !checkingSession_ && !awaitingReader_ && !refused_; };
  // Anything sent counts as life, also the pieces of a slow upload.
  if (reading() && socket_->bytesAvailable() > 0)
    idle_.start();
  while (reading() && socket_->state() == QAbstractSocket::ConnectedState) {
    const QByteArray bytes = socket_->read(readAhead);
    if (reader_.bodyUnderway())
      bodyBytesInWindow_ += bytes.size();
    reader_.append(bytes);
    if (!take(reader_.next()))
      return;
  }
}

bool HttpConnection::take(RequestReader::Step step)
{
  switch (step) {
  case RequestReader::Step::waiting:
    if (socket_->bytesAvailable() > 0)
      return true;
    // The head's time runs from its first byte until it is whole; a body only has to keep
    // coming (the idle limit).
    if (!reader_.headUnderway())
      headDeadline_.stop();
    else if (!headDeadline_.isActive())
      headDeadline_.start();
    if (reader_.bodyUnderway() && !bodyPace_.isActive()) {
      bodyBytesInWindow_ = 0;
      bodyPace_.start();
    }
    return false;
  case RequestReader::Step::sessionCheckWanted:
    // The server's turn: the client's silence meanwhile is not idleness.
    checkingSession_ = true;
    idle_.stop();
    headDeadline_.stop();
    checkSession_(*this, reader_.head());
    return false;
  case RequestReader::Step::continueWanted:
    socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
  case RequestReader::Step::refused:
    refuse(reader_.refusal());
    return false;
  case RequestReader::Step::complete:
    serving_ = true;
    idle_.stop();
    headDeadline_.stop();
    bodyPace_.stop();
    serve_(*this, reader_.take(), reader_.keepsAlive());
    return true;
  }
  return false;
}

void HttpConnection::checkReplyPace()
{
  // Data the client has not taken yet, whether a reply is under way or the connection closes
  // after one: a graceful close waits for it too.
  const bool slow = socket_->bytesToWrite() > 0 && replyBytesInWindow_ < bodyBytesPerWindow_;
  replyBytesInWindow_ = 0;
  slowReplyFor_ = slow ? slowReplyFor_ + replyPace_.intervalAsDuration() : std::chrono::milliseconds(0);
  if (slowReplyFor_ > slowReplyLimit_)
    socket_->abort();
}

void HttpConnection::refuse(const Response& refusal)
{
  refused_ = true;
  headDeadline_.stop();
  bodyPace_.stop();
  idle_.stop();
  disconnect(socket_, &QTcpSocket::readyRead, this, nullptr);
  Response closing = refusal;
  closing.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
  writeResponse(*socket_, closing, false);
  connect(socket_, &QTcpSocket::readyRead, this, [this] { socket_->skip(socket_->bytesAvailable()); });
  socket_->skip(socket_->bytesAvailable());
  const auto stopWhenWritten = [this] {
    if (socket_->bytesToWrite() == 0)
      stopSending(*socket_);
  };
  connect(socket_, &QTcpSocket::bytesWritten, this, stopWhenWritten);
  socket_->flush();
  stopWhenWritten();
  QTimer::singleShot(lingerLimit, socket_, [socket = socket_] { socket->abort(); });
}

}  // namespace orvane::server
