#include "http_probe.h"

#include "event_loop.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace orvane::testing {

QByteArray ProbeReply::header(const QByteArray& name) const
{
  for (const auto& [key, value] : headers) {
    if (key.toLower() == name.toLower())
      return value;
  }
  return {};
}

ProbeReply HttpProbe::send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                           const QString& token, const QList<QPair<QByteArray, QByteArray>>& headers) const
{
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(baseUrl_ + pathAndQuery));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  if (!body.isEmpty())
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  if (!token.isEmpty())
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  for (const auto& [name, value] : headers)
    request.setRawHeader(name, value);
  // HEAD through its own call: as a custom verb the client would wait for the announced body.
  std::unique_ptr<QNetworkReply> reply(method == "HEAD"     ? manager.head(request)
                                       : body.isEmpty()     ? manager.sendCustomRequest(request, method)
                                                            : manager.sendCustomRequest(request, method, body));
  if (!runUntil([&] { return reply->isFinished(); }))
    return {};
  ProbeReply result;
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  result.headers = reply->rawHeaderPairs();
  return result;
}

ProbeReply HttpProbe::postJson(const QString& path, const QJsonObject& body, const QString& token) const
{
  return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
}

}  // namespace orvane::testing
