#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace orvane::testing {

struct ProbeReply {
  int status = 0;  // 0: no HTTP reply (connection failed or dropped)
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;

  QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
  QByteArray header(const QByteArray& name) const;
  QString detail() const { return json().value(QStringLiteral("detail")).toString(); }
};

// A plain HTTP client for tests of the server: one request, waited for on the event loop
// (bounded), nothing of the application's own request rules. Given a source, it connects from that
// loopback address (127.0.0.2, …), so one machine stands for several clients.
class HttpProbe {
public:
  explicit HttpProbe(QString baseUrl, QHostAddress source = {}) : baseUrl_(std::move(baseUrl)), source_(std::move(source)) {}

  ProbeReply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                  const QString& token = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {}) const;
  ProbeReply get(const QString& path, const QString& token = {}) const { return send("GET", path, {}, token); }
  ProbeReply postJson(const QString& path, const QJsonObject& body, const QString& token = {}) const;
  // The same request on `count` connections at once, as a crowd of clients sends it.
  QList<ProbeReply> sendAtOnce(int count, const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                               const QString& token = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {}) const;

private:
  QString baseUrl_;
  QHostAddress source_;
};

}  // namespace orvane::testing
