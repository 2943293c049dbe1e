#include "http_server.h"

#include "response_writer.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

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

}  // namespace

HttpServer::HttpServer(Router& router, FaultInjection& faults, QObject* parent)
    : QAbstractHttpServer(parent), router_(router), faults_(faults)
{
}

bool HttpServer::handleRequest(const QHttpServerRequest& incoming, QTcpSocket* socket)
{
  // Replies go out in one piece; waiting for more to send (Nagle) only stalls kept-alive clients.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  Request request = requestFrom(incoming);
  const bool closeAfter = request.header("connection").toLower() == "close";
  const Fault* fault = faults_.match(request.method, request.path);
  if (fault && fault->drop) {
    socket->abort();
    return true;
  }
  Response response = fault && fault->status ? Response::detail(*fault->status, QStringLiteral("Injected fault"))
                                              : router_.dispatch(request);
  if (fault && fault->delayMs > 0) {
    QTimer::singleShot(fault->delayMs, socket, [socket = QPointer<QTcpSocket>(socket), response, closeAfter] {
      if (socket)
        writeResponse(*socket, response, closeAfter);
    });
    return true;
  }
  writeResponse(*socket, response, closeAfter);
  return true;
}

void HttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
  writeResponse(*socket, Response::detail(404, QStringLiteral("Not Found")), false);
}

}  // namespace orvane::server
