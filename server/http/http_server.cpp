#include "http_server.h"

#include "client_source.h"
#include "response_writer.h"

#include "logging.h"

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
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace orvane::server {

namespace {

// Enough for a few requests to wait on the database side by side; each holds a connection.
constexpr int databaseWorkers = 4;
// Slow steps a pool takes per thread, the running one included.
constexpr int slowStepsPerThread = 4;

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
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
    const int on = 1;
    setsockopt(static_cast<int>(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof(on));
  });
#else
  Q_UNUSED(socket);
#endif
}

}  // namespace

HttpServer::HttpServer(Router& router, FaultInjection& faults, HttpConnection::TimeLimits limits,
                       QList<QHostAddress> trustedProxies, QObject* parent)
    : QObject(parent), router_(router), faults_(faults), limits_(limits), trustedProxies_(std::move(trustedProxies))
{
  for (SlowPool* pool : {&passwordHashing_, &mediaAnalysis_})
    pool->threads.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
  databaseWork_.setMaxThreadCount(databaseWorkers);
  // The threads keep their connections for the server's life.
  databaseWork_.setExpiryTimeout(-1);
}

void HttpServer::serve(QTcpSocket* socket)
{
  // Replies go out in one piece; waiting for more to send (Nagle) only stalls kept-alive clients.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  acknowledgeAtOnce(socket);
  new HttpConnection(
      socket, [this](const QByteArray& method, const QString& path) { return router_.bodyRuleFor(method, path); },
      [this](HttpConnection& connection, const Request& head) { checkSession(connection, head); },
      [this](HttpConnection& connection, Request request, bool keepAlive) {
        handle(connection, std::move(request), keepAlive);
      },
      limits_);
}

void HttpServer::checkSession(HttpConnection& connection, const Request& head)
{
  // The connection belongs to its socket: a client that leaves takes the pending check with it.
  auto* watcher = new QFutureWatcher<std::optional<Response>>(&connection);
  connect(watcher, &QFutureWatcherBase::finished, &connection, [watcher, connection = &connection] {
    watcher->deleteLater();
    connection->sessionChecked(watcher->result());
  });
  watcher->setFuture(QtConcurrent::run(&databaseWork_, [this, head] { return router_.refusalOfHead(head); }));
}

void HttpServer::handle(HttpConnection& connection, Request request, bool keepAlive)
{
  request.source = clientSource(connection.socket().peerAddress(), request.header("x-forwarded-for"), trustedProxies_);
  const Fault* fault = faults_.match(request.method, request.path);
  if (fault && fault->drop) {
    connection.socket().abort();
    return;
  }
  // HEAD is answered as GET without the body, as players ask before they stream.
  const bool headOnly = request.method == "HEAD";
  if (headOnly)
    request.method = "GET";
  const Delivery delivery{request.method, request.path, fault ? fault->delayMs : 0, !keepAlive, headOnly};
  if (fault && fault->status)
    reply(connection, Response::detail(*fault->status, QStringLiteral("Injected fault")), delivery);
  else
    answer(connection, [this, request]() mutable { return router_.dispatch(request); }, delivery);
}

void HttpServer::answer(HttpConnection& connection, std::function<Response()> step, const Delivery& delivery)
{
  // The connection belongs to its socket: a client that leaves takes the pending reply with it.
  auto* watcher = new QFutureWatcher<Response>(&connection);
  connect(watcher, &QFutureWatcherBase::finished, &connection, [this, watcher, delivery, connection = &connection] {
    watcher->deleteLater();
    reply(*connection, watcher->result(), delivery);
  });
  watcher->setFuture(QtConcurrent::run(&databaseWork_, std::move(step)));
}

void HttpServer::reply(HttpConnection& connection, const Response& response, const Delivery& delivery)
{
  // The connection belongs to its socket: a client that leaves takes the pending reply with it.
  const auto write = [connection = &connection, delivery](const Response& ready) {
    writeResponse(connection->socket(), ready, delivery.closeAfter, delivery.headOnly, [connection] { connection->replied(); });
  };
  if (const std::shared_ptr<WorkerStep> step = response.afterWork) {
    runSlowStep(connection, step, delivery);
    return;
  }
  if (delivery.delayMs > 0) {
    QTimer::singleShot(delivery.delayMs, &connection, [write, response] { write(response); });
    return;
  }
  write(response);
}

void HttpServer::runSlowStep(HttpConnection& connection, const std::shared_ptr<WorkerStep>& step, const Delivery& delivery)
{
  SlowPool& pool = poolFor(step->kind);
  if (pool.taken.load() >= pool.threads.maxThreadCount() * slowStepsPerThread) {
    reply(connection, Response::detail(503, QStringLiteral("The server is busy. Try again in a moment.")), delivery);
    return;
  }
  ++pool.taken;
  // Set on the serving thread when the client leaves; read by the worker when the step's turn comes.
  auto clientGone = std::make_shared<std::atomic<bool>>(false);
  connect(&connection, &QObject::destroyed, this, [clientGone] { *clientGone = true; });
  auto* watcher = new QFutureWatcher<QVariant>(&connection);
  connect(watcher, &QFutureWatcherBase::finished, &connection, [this, watcher, step, delivery, connection = &connection] {
    watcher->deleteLater();
    // A step that failed (Argon2 without its memory, say) rethrows here, on the serving thread.
    QVariant result;
    try {
      result = watcher->result();
    } catch (const std::exception& failure) {
      qCWarning(lcServerHttp) << "Slow work failed:" << failure.what();
      reply(*connection, Response::detail(503, QStringLiteral("The server is busy. Try again in a moment.")), delivery);
      return;
    }
    Request origin;
    origin.method = delivery.method;
    origin.path = delivery.path;
    answer(*connection, [origin, step, result] {
      return Router::guarded(origin, [&] { return step->then(result); });
    }, delivery);
  });
  watcher->setFuture(QtConcurrent::run(&pool.threads, [work = step->work, clientGone, taken = &pool.taken] {
    const auto done = qScopeGuard([taken] { --*taken; });
    if (*clientGone)
      return QVariant();
    yieldToServing();
    return work();
  }));
}

}  // namespace orvane::server
