#include "api_client.h"

#include "core/constants/server_constats.h"
#include "core/failure/errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

namespace orvane {

namespace {

struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

// Query parameters as an HTML form sends them: a space becomes "+", every other reserved
// character is percent-encoded in UTF-8.
QString formEncoded(const QString& text)
{
  return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

QUrl addressOf(const ApiRequest& request)
{
  QUrl url(ServerConstats::absoluteUrl(request.path));
  if (!request.query.isEmpty()) {
    QStringList pairs;
    for (const auto& [name, value] : request.query)
      pairs << formEncoded(name) + u'=' + formEncoded(value);
    url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
  }
  return url;
}

// Errors of the connection itself, as opposed to those Qt derives from an HTTP status: a reply
// whose connection broke after its status line is incomplete, whatever its first bytes say.
bool brokeInTransport(QNetworkReply::NetworkError error)
{
  return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
         error == QNetworkReply::ProtocolFailure;
}

}  // namespace

QCoro::Task<ApiReply> ApiClient::send(ApiRequest request)
{
  // A manager per call: its connection closes with it, so no connection is shared between calls.
  // It goes with deleteLater because this coroutine resumes inside the reply's finished signal.
  std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
  manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

  QNetworkRequest networkRequest(addressOf(request));
  networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  if (request.body || request.jsonContentTypeWithoutBody)
    networkRequest.setRawHeader("Content-Type", "application/json");
  if (request.token)
    networkRequest.setRawHeader("Authorization", "Bearer " + request.token->toUtf8());
  const QByteArray payload = request.body ? encodeJsonObject(*request.body) : QByteArray();

  QNetworkReply* reply = request.body ? manager->sendCustomRequest(networkRequest, request.method, payload)
                                      : manager->sendCustomRequest(networkRequest, request.method);

  bool timedOut = false;
  std::unique_ptr<TimerHandle> limit = clock_.startTimer(requestTimeLimit, [&timedOut, reply] {
    timedOut = true;
    reply->abort();
  });
  if (request.limit == TimeLimit::UntilReplyStarts)
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&limit] { limit.reset(); });

  co_await qCoro(reply).waitForFinished();
  limit.reset();

  if (timedOut)
    throw TransportError(QStringLiteral("The request timed out."));
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid() || brokeInTransport(reply->error()))
    throw TransportError(reply->errorString());
  co_return ApiReply{status.toInt(), reply->readAll(), reply->rawHeader("Content-Type")};
}

}  // namespace orvane
