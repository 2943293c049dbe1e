#include "api_client.h"

#include "core/constants/server_constats.h"
#include "core/failure/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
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

QByteArray charsetOf(const QByteArray& contentType)
{
  for (const QByteArray& part : contentType.split(';')) {
    const QByteArray parameter = part.trimmed();
    if (parameter.toLower().startsWith("charset="))
      return parameter.mid(8).trimmed().replace('"', "");
  }
  return {};
}

}  // namespace

QByteArray encodeJsonObject(const JsonFields& fields)
{
  QByteArray text = "{";
  for (const auto& [name, value] : fields) {
    if (text.size() > 1)
      text += ',';
    // A one-element array is the simplest way to have Qt write (and escape) a single value.
    const QByteArray pair = QJsonDocument(QJsonArray{name, value}).toJson(QJsonDocument::Compact);
    const qsizetype comma = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact).size() - 1;
    text += pair.mid(1, comma - 1) + ':' + pair.mid(comma + 1, pair.size() - comma - 2);
  }
  return text + '}';
}

QString ApiReply::text() const
{
  const QByteArray charset = charsetOf(contentType);
  if (charset.isEmpty()) {
    const bool json = contentType.split(';').first().trimmed().toLower() == "application/json";
    return json ? QString::fromUtf8(body) : QString::fromLatin1(body);
  }
  QStringDecoder decoder(charset.constData());
  if (!decoder.isValid())
    return QString::fromLatin1(body);
  return decoder.decode(body);
}

QJsonDocument ApiReply::json() const
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text().toUtf8(), &error);
  if (error.error != QJsonParseError::NoError)
    throw FormatError(QStringLiteral("Reply is not JSON: ") + error.errorString());
  return document;
}

QJsonObject ApiReply::jsonObject() const
{
  const QJsonDocument document = json();
  if (!document.isObject())
    throw ShapeError(QStringLiteral("Unexpected reply from the server: expected an object."));
  return document.object();
}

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
  if (!status.isValid())
    throw TransportError(reply->errorString());
  co_return ApiReply{status.toInt(), reply->readAll(), reply->rawHeader("Content-Type")};
}

}  // namespace orvane
