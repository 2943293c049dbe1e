#pragma once

#include "api_request.h"

#include "core/time/clock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QIODevice;
class QTcpSocket;

namespace orvane {

// One HTTP/1.1 connection, kept open from one request to the next, for an upload's requests.
// Qt's network manager feeds a request body to its socket 16 KiB at a time, one event-loop turn
// each, which holds a large upload far below what the link carries; here a body goes to the
// socket as fast as the socket drains. Requests go one at a time. https is spoken over TLS with
// the system's certificate checks; proxies are the application's, as for the network manager.
class HttpConnection final : public QObject {
  Q_OBJECT
public:
  // Part of a request body: bytes, or a device read as the socket drains (from its start).
  struct BodyPart {
    QByteArray bytes;
    std::shared_ptr<QIODevice> device;
    qint64 deviceSize = 0;
  };
  using Headers = QList<QPair<QByteArray, QByteArray>>;

  explicit HttpConnection(Clock& clock, QObject* parent = nullptr);
  ~HttpConnection() override;

  // Sends the request and gives the reply whatever its status, once its whole body is in; throws
  // TransportError when the connection fails or the limit (none: no limit) passes first. A
  // connection kept from an earlier request that turns out closed is opened again once.
  QCoro::Task<ApiReply> send(QByteArray method, QUrl url, Headers headers, QList<BodyPart> body,
                             std::optional<Milliseconds> limit);

Q_SIGNALS:
  void exchangeEnded();

private:
  struct Exchange;

  void start();
  // Back to the body's first byte, for a first or a repeated sending; false when a file cannot be.
  bool rewindBody();
  void openSocket();
  void writeBody();
  void readReply();
  void failed(const QString& reason);
  void finish();
  void dropSocket();

  Clock& clock_;
  QPointer<QTcpSocket> socket_;
  int exchangesOnSocket_ = 0;
  std::unique_ptr<Exchange> exchange_;
};

}  // namespace orvane
