#include "reply_waiting.h"

#include "core/constants/server_constats.h"
#include "core/failure/errors.h"

#include <QNetworkReply>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <utility>

namespace orvane {

namespace {

// Query parameters as an HTML form sends them: a space becomes "+", every other reserved
// character is percent-encoded in UTF-8.
QString formEncoded(const QString& text)
{
  return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

QUrl addressOf(const ApiRequest& request)
{
  QUrl url(request.server.value_or(ServerConstats::productionUrl()) + request.path);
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

QNetworkRequest networkRequestOf(const ApiRequest& request)
{
  QNetworkRequest networkRequest(addressOf(request));
  networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  if (request.body || request.jsonContentTypeWithoutBody)
    networkRequest.setRawHeader("Content-Type", "application/json");
  if (request.token)
    networkRequest.setRawHeader("Authorization", "Bearer " + request.token->toUtf8());
  return networkRequest;
}

QCoro::Task<ApiReply> awaitReply(QNetworkReply* reply, Clock& clock, std::optional<Milliseconds> limit)
{
  bool timedOut = false;
  bool tooLarge = false;
  std::unique_ptr<TimerHandle> timer;
  if (limit) {
    timer = clock.startTimer(*limit, [&timedOut, reply] {
      timedOut = true;
      reply->abort();
    });
  }
  // A server that sends without end must not fill the memory.
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&tooLarge, reply](qint64 received, qint64) {
    if (received > maxReplyBytes && !std::exchange(tooLarge, true))
      reply->abort();
  });

  co_await qCoro(reply).waitForFinished();
  timer.reset();

  if (timedOut)
    throw TransportError(QStringLiteral("The request timed out."));
  if (tooLarge)
    throw FormatError(QStringLiteral("The server's reply is too large."));
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid() || brokeInTransport(reply->error()))
    throw TransportError(reply->errorString());
  co_return ApiReply{status.toInt(), reply->readAll(), reply->rawHeader("Content-Type")};
}

}  // namespace orvane
