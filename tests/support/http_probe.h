#pragma once

#include <QByteArray>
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
// (bounded), nothing of the application's own request rules.
class HttpProbe {
public:
  explicit HttpProbe(QString baseUrl) : baseUrl_(std::move(baseUrl)) {}

  ProbeReply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                  const QString& token = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {}) const;
  ProbeReply get(const QString& path, const QString& token = {}) const { return send("GET", path, {}, token); }
  ProbeReply postJson(const QString& path, const QJsonObject& body, const QString& token = {}) const;

private:
  QString baseUrl_;
};

}  // namespace orvane::testing
