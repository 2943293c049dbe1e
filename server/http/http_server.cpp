#include "http_server.h"

#include "response_writer.h"

#include <QFutureWatcher>
#include <algorithm>

#if defined(Q_OS_LINUX)
#  include <netinet/in.h>
#  include <netinet/tcp.h>
#  include <sys/resource.h>
#  include <sys/socket.h>
#  include <sys/syscall.h>
#  include <unistd.h>
#endif
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace orvane::server {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
  switch (method) {
  case QHttpServerRequest::Method::Get: return "GET";
  case QHttpServerRequest::Method::Put: return "PUT";
  case QHttpServerRequest::Method::Delete: return "DELETE";
  case QHttpServerRequest::Method::Post: return "POST";
  case QHttpServerRequest::Method::Head: return "HEAD";
  case QHttpServerRequest::Method::Options: return "OPTIONS";
  case QHttpServerRequest::Method::Patch: return "PATCH";
  default: return "OTHER";
  }
}

Request requestFrom(const QHttpServerRequest& incoming)
{
  Request request;
  request.method = methodName(incoming.method());
  request.path = incoming.url().path();
  request.query = incoming.query();
  for (const auto& [name, value] : incoming.headers())
    request.headers.insert(name.toLower(), value);
  request.body = incoming.body();
  return request;
}

// Hashing yields to serving: a lower priority (nice 10) for the worker thread that runs it, so a
// burst of sign-ins takes CPU time only where replies and streams leave it.
void yieldToServing()
{
#if defined(Q_OS_LINUX)
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

// Clients that send a body without TCP_NODELAY (Qt's own HTTP client among them) hold its last
// small segment back until the previous ones are acknowledged; a delayed acknowledgement then
// stalls every upload piece by 40 ms. Acknowledging at once after each read ends the stall. The
// kernel drops back to delayed acknowledgements by itself, so it is set again every time.
void acknowledgeAtOnce(QTcpSocket* socket)
{
#if defined(Q_OS_LINUX)
  if (socket->property("orvaneQuickAck").toBool())
    return;
  socket->setProperty("orvaneQuickAck", true);
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
    const int on = 1;
    setsockopt(static_cast<int>(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof(on));
  });
#else
  Q_UNUSED(socket);
#endif
}

}  // namespace

HttpServer::HttpServer(Router& router, FaultInjection& faults, QObject* parent)
    : QAbstractHttpServer(parent), router_(router), faults_(faults)
{
  workers_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

bool HttpServer::handleRequest(const QHttpServerRequest& incoming, QTcpSocket* socket)
{
  // Replies go out in one piece; waiting for more to send (Nagle) only stalls kept-alive clients.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  acknowledgeAtOnce(socket);
  Request request = requestFrom(incoming);
  const Fault* fault = faults_.match(request.method, request.path);
  if (fault && fault->drop) {
    socket->abort();
    return true;
  }
  // HEAD is answered as GET without the body, as players ask before they stream.
  const bool headOnly = request.method == "HEAD";
  if (headOnly)
    request.method = "GET";
  const Delivery delivery{request.method, request.path, fault ? fault->delayMs : 0,
                          request.header("connection").toLower() == "close", headOnly};
  if (fault && fault->status)
    reply(socket, Response::detail(*fault->status, QStringLiteral("Injected fault")), delivery);
  else
    reply(socket, router_.dispatch(request), delivery);
  return true;
}

void HttpServer::reply(QTcpSocket* socket, const Response& response, const Delivery& delivery)
{
  if (const std::shared_ptr<WorkerStep> step = response.afterWork) {
    // The watcher belongs to the socket: a client that leaves takes the pending reply with it.
    auto* watcher = new QFutureWatcher<QVariant>(socket);
    connect(watcher, &QFutureWatcherBase::finished, socket, [this, socket, watcher, step, delivery] {
      watcher->deleteLater();
      Request origin;
      origin.method = delivery.method;
      origin.path = delivery.path;
      reply(socket, Router::guarded(origin, [&] { return step->then(watcher->result()); }), delivery);
    });
    watcher->setFuture(QtConcurrent::run(&workers_, [work = step->work] {
      yieldToServing();
      return work();
    }));
    return;
  }
  if (delivery.delayMs > 0) {
    QTimer::singleShot(delivery.delayMs, socket, [socket = QPointer<QTcpSocket>(socket), response, delivery] {
      if (socket)
        writeResponse(*socket, response, delivery.closeAfter, delivery.headOnly);
    });
    return;
  }
  writeResponse(*socket, response, delivery.closeAfter, delivery.headOnly);
}

void HttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
  writeResponse(*socket, Response::detail(404, QStringLiteral("Not Found")), false);
}

}  // namespace orvane::server
