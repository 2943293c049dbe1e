/*
 * Speaks HTTP/1.1 over one socket it owns, one exchange at a time. send builds an Exchange, and
 * start either reuses a still-open socket or opens a new one. Socket signal handlers then write
 * the body and feed the reply to an HttpReplyReader until finish or failed emits exchangeEnded.
 * Each handler checks that its socket is still socket_, so a dropped socket's late signals are
 * ignored. A reused socket that fails before any reply byte arrives is tried once more on a new
 * socket.
 */
#include "http_connection.h"

#include "http_reply_reader.h"

#include "core/failure/errors.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace orvane {

namespace {

// Kept in the socket's own buffer ahead of the kernel: enough to never leave the link idle.
constexpr qint64 writeAhead = 1024 * 1024;
// The amount read from a body device per write, so a large file is streamed rather than loaded
// whole.
constexpr qint64 deviceReadSize = 256 * 1024;

QByteArray requestHead(const QByteArray& method, const QUrl& url, const HttpConnection::Headers& headers,
                       std::optional<qint64> contentLength)
{
  const int defaultPort = url.scheme() == u"https" ? 443 : 80;
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  if (url.host().contains(u':'))
    host = '[' + host + ']';
  if (url.port(defaultPort) != defaultPort)
    host += ':' + QByteArray::number(url.port());
  // The target is the path and query; an empty path becomes "/".
  QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (target.isEmpty())
    target = "/";
  QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  for (const auto& [name, value] : headers) {
    // A line break in a value would start a header (or a request) of its own.
    if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n'))
      throw std::invalid_argument("A request header holds a line break.");
    head += name + ": " + value + "\r\n";
  }
  // Content-Length is written whenever a length was computed, so an empty POST sends 0.
  if (contentLength)
    head += "Content-Length: " + QByteArray::number(*contentLength) + "\r\n";
  return head + "\r\n";
}

}  // namespace

struct HttpConnection::Exchange {
  QByteArray head;
  QList<BodyPart> body;
  qsizetype partIndex = 0;
  QUrl url;
  HttpReplyReader reader;
  std::unique_ptr<TimerHandle> limit;
  bool mayRetry = false;
  bool done = false;
  std::optional<QString> failure;
};

HttpConnection::HttpConnection(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

HttpConnection::~HttpConnection() { dropSocket(); }

QCoro::Task<ApiReply> HttpConnection::send(QByteArray method, QUrl url, Headers headers, QList<BodyPart> body,
                                           std::optional<Milliseconds> limit)
{
  // The connection holds a single Exchange; a second send while one runs throws rather than mixing
  // two exchanges on the socket.
  if (exchange_)
    throw std::logic_error("One request at a time on an HTTP connection");
  std::optional<qint64> length;
  // A length goes with any body, and always with POST, PUT and PATCH. A device part counts by its
  // stated deviceSize.
  if (!body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH") {
    length = 0;
    for (const BodyPart& part : body)
      *length += part.device ? part.deviceSize : part.bytes.size();
  }
  exchange_ = std::make_unique<Exchange>();
  exchange_->head = requestHead(method, url, headers, length);
  exchange_->body = std::move(body);
  exchange_->url = url;
  // The timer covers the whole exchange, connecting and any retry included. failed matches its
  // reason to rule out a retry.
  if (limit)
    exchange_->limit = clock_.startTimer(*limit, [this] { failed(QStringLiteral("The request timed out.")); });
  // start can end the exchange at once when the rewind fails, so done is checked before waiting
  // for exchangeEnded.
  start();
  if (!exchange_->done)
    co_await qCoro(this, &HttpConnection::exchangeEnded);

  // Moving exchange_ out frees the connection for the next send before this one returns or throws.
  const std::unique_ptr<Exchange> ended = std::move(exchange_);
  if (ended->failure)
    throw TransportError(*ended->failure);
  co_return ApiReply{ended->reader.status(), ended->reader.body(), ended->reader.contentType()};
}

void HttpConnection::start()
{
  // A connection that served a request and is still open is used again; if the server closed it
  // meanwhile, the request is sent once more on a new one.
  exchange_->mayRetry = socket_ && socket_->state() == QAbstractSocket::ConnectedState && exchangesOnSocket_ > 0;
  if (!rewindBody())
    return;
  if (exchange_->mayRetry) {
    socket_->write(exchange_->head);
    writeBody();
  } else {
    openSocket();
  }
}

bool HttpConnection::rewindBody()
{
  // Every attempt sends the body from its first part and first byte.
  exchange_->partIndex = 0;
  for (const BodyPart& part : exchange_->body) {
    if (part.device && !part.device->seek(0)) {
      failed(QStringLiteral("Cannot read the file to send."));
      return false;
    }
  }
  return true;
}

void HttpConnection::openSocket()
{
  // The old socket is dropped and the count is reset below, so a new socket never counts as
  // reused.
  dropSocket();
  const QUrl& url = exchange_->url;
  const bool secure = url.scheme() == u"https";
  QTcpSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
  socket_ = socket;
  exchangesOnSocket_ = 0;
  // LowDelayOption turns off Nagle's algorithm, so small writes such as the head are not held
  // back.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  const auto ready = [this, socket] {
    if (socket != socket_ || !exchange_)
      return;
    socket->write(exchange_->head);
    writeBody();
  };
  // Each bytesWritten lets writeBody top the buffer up to writeAhead again.
  connect(socket, &QAbstractSocket::bytesWritten, this, [this, socket] {
    if (socket == socket_ && exchange_)
      writeBody();
  });
  connect(socket, &QIODevice::readyRead, this, [this, socket] {
    if (socket == socket_)
      readReply();
  });
  connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] {
    if (socket != socket_ || !exchange_)
      return;
    // The end of a reply read up to the close is no failure. Reading may end the exchange, and
    // the waiting request may start the next one at once: this one is then no longer ours.
    const Exchange* current = exchange_.get();
    if (socket->error() == QAbstractSocket::RemoteHostClosedError) {
      readReply();
      if (exchange_.get() != current || exchange_->done)
        return;
      // Otherwise the close is a failure, which may still lead to a retry.
      if (exchange_->reader.closedCompletes()) {
        finish();
        return;
      }
    }
    failed(socket->errorString());
  });
  if (secure) {
    auto* tls = static_cast<QSslSocket*>(socket);
    connect(tls, &QSslSocket::encrypted, this, ready);
    tls->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
  } else {
    connect(socket, &QAbstractSocket::connected, this, ready);
    socket->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
  }
}

void HttpConnection::writeBody()
{
  Exchange& exchange = *exchange_;
  // Writes only while the socket's buffer is under writeAhead, then waits for bytesWritten.
  // In-memory parts go in whole.
  while (socket_ && exchange.partIndex < exchange.body.size() && socket_->bytesToWrite() < writeAhead) {
    BodyPart& part = exchange.body[exchange.partIndex];
    if (!part.device) {
      socket_->write(part.bytes);
      ++exchange.partIndex;
      continue;
    }
    const QByteArray piece = part.device->read(deviceReadSize);
    if (piece.isEmpty()) {
      // The device ran out or failed before its stated size, which would leave the body shorter
      // than the Content-Length sent.
      if (part.device->pos() < part.deviceSize) {
        failed(QStringLiteral("Cannot read the file to send."));
        return;
      }
      ++exchange.partIndex;
      continue;
    }
    socket_->write(piece);
  }
}

void HttpConnection::readReply()
{
  if (!exchange_ || exchange_->done || !socket_)
    return;
  try {
    // feed returns true once the whole reply is in. A malformed reply throws FormatError, which
    // ends the exchange as a failure.
    if (exchange_->reader.feed(socket_->readAll()))
      finish();
  } catch (const FormatError& error) {
    failed(QString::fromUtf8(error.what()));
  }
}

void HttpConnection::failed(const QString& reason)
{
  if (!exchange_ || exchange_->done)
    return;
  // A retry needs a reused connection that produced no reply byte and a reason other than the time
  // limit.
  const bool retry = exchange_->mayRetry && !exchange_->reader.receivedAnything() &&
                     reason != QStringLiteral("The request timed out.");
  dropSocket();
  if (retry) {
    // A fresh reader and mayRetry false mean the attempt on the new socket gets no retry of its
    // own.
    exchange_->reader = HttpReplyReader();
    exchange_->mayRetry = false;
    if (rewindBody())
      openSocket();
    return;
  }
  exchange_->failure = reason;
  exchange_->done = true;
  exchange_->limit.reset();
  Q_EMIT exchangeEnded();
}

void HttpConnection::finish()
{
  // Counting the exchange lets start reuse this socket next time if the reader keeps the
  // connection open.
  ++exchangesOnSocket_;
  if (!exchange_->reader.keepsConnection())
    dropSocket();
  exchange_->done = true;
  exchange_->limit.reset();
  Q_EMIT exchangeEnded();
}

void HttpConnection::dropSocket()
{
  if (!socket_)
    return;
  QTcpSocket* socket = socket_;
  socket_ = nullptr;
  // Disconnecting before abort keeps the abort's own signals from reaching the handlers.
  // deleteLater is used because this may run inside one of the socket's signals.
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

}  // namespace orvane
