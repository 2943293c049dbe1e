#pragma once

#include "fault_injection.h"
#include "router.h"

#include <QAbstractHttpServer>
#include <QThreadPool>

namespace orvane::server {

// The HTTP side of the server: parses requests (Qt HttpServer), applies injected faults, routes,
// and writes the replies itself so that it can stream files, send ranges, delay or drop.
class HttpServer final : public QAbstractHttpServer {
  Q_OBJECT
public:
  HttpServer(Router& router, FaultInjection& faults, QObject* parent = nullptr);

protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
  struct Delivery {
    QByteArray method;
    QString path;
    int delayMs = 0;
    bool closeAfter = false;
    bool headOnly = false;
  };
  void reply(QTcpSocket* socket, const Response& response, const Delivery& delivery);

  Router& router_;
  FaultInjection& faults_;
  // Slow steps (password hashing) run here, leaving one core to the serving thread.
  QThreadPool workers_;
};

}  // namespace orvane::server
