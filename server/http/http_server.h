#pragma once

#include "fault_injection.h"
#include "http_connection.h"
#include "router.h"

#include <QHostAddress>
#include <QThreadPool>

#include <atomic>
#include <memory>

class QTcpSocket;

namespace orvane::server {

// The HTTP side of the server: reads requests within their routes' body limits
// (HttpConnection), applies injected faults, routes, and writes the replies itself so that it
// can stream files, send ranges, delay or drop.
class HttpServer final : public QObject {
  Q_OBJECT
public:
  // Requests through one of the trusted proxies are counted by the address the proxy names.
  HttpServer(Router& router, FaultInjection& faults, HttpConnection::TimeLimits limits, QList<QHostAddress> trustedProxies,
             QObject* parent = nullptr);

  // Serves the connection from here on; what the gate peeked at is still unread.
  void serve(QTcpSocket* socket);

private:
  struct Delivery {
    QByteArray method;
    QString path;
    int delayMs = 0;
    bool closeAfter = false;
    bool headOnly = false;
  };
  void checkSession(HttpConnection& connection, const Request& head);
  void handle(HttpConnection& connection, Request request, bool keepAlive);
  // Runs a step that uses the database on one of its workers, then replies.
  void answer(HttpConnection& connection, std::function<Response()> step, const Delivery& delivery);
  void reply(HttpConnection& connection, const Response& response, const Delivery& delivery);

  Router& router_;
  FaultInjection& faults_;
  HttpConnection::TimeLimits limits_;
  QList<QHostAddress> trustedProxies_;
  // Slow steps run on a pool of their kind, each leaving one core to the serving thread. A pool
  // takes a few steps per thread (waiting or running) and answers the rest 503 at once: a flood
  // of sign-ins must not push real ones minutes behind.
  struct SlowPool {
    QThreadPool threads;
    std::atomic<int> taken{0};
  };
  SlowPool& poolFor(SlowWork kind) { return kind == SlowWork::mediaAnalysis ? mediaAnalysis_ : passwordHashing_; }
  void runSlowStep(HttpConnection& connection, const std::shared_ptr<WorkerStep>& step, const Delivery& delivery);

  SlowPool passwordHashing_;
  SlowPool mediaAnalysis_;
  // Handlers run here, each thread with a database connection of its own: the serving thread
  // never waits for a statement, and a slow one holds up only its own request.
  QThreadPool databaseWork_;
};

}  // namespace orvane::server
