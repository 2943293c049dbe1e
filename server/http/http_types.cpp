/*
 * Builds the common reply forms and reads form values and bearer tokens from a request. detail and
 * bodyTooLarge both go through json, so each has a compact JSON body typed application/json.
 */
#include "http_types.h"

#include <QJsonObject>

namespace orvane::server {

QString Request::formValue(const QString& name) const
{
  // The value is taken still encoded, and '+' becomes %20 before decoding. That keeps a literal
  // plus, sent as %2B, apart from a form's space: "a+b%2B" becomes "a b+".
  QString encoded = query.queryItemValue(name, QUrl::FullyEncoded);
  return QUrl::fromPercentEncoding(encoded.replace(u'+', QStringLiteral("%20")).toLatin1());
}

QString bearerTokenOf(const QByteArray& authorization)
{
  if (!authorization.startsWith("Bearer "))
    return {};
  // 7 is the length of "Bearer ". The prefix test is case-sensitive, so "bearer x" gives an empty
  // token.
  return QString::fromLatin1(authorization.mid(7)).trimmed();
}

Response Response::json(int status, const QJsonDocument& document)
{
  return Response{status, {{"Content-Type", "application/json"}}, document.toJson(QJsonDocument::Compact)};
}

Response Response::detail(int status, const QString& text)
{
  return json(status, QJsonDocument(QJsonObject{{QStringLiteral("detail"), text}}));
}

Response Response::bodyTooLarge(qsizetype limit)
{
  constexpr qsizetype mebibyte = 1024 * 1024;
  // A limit of 2097152 reads "2 MiB", while 1500000 reads "1500000 bytes".
  const QString size = limit % mebibyte == 0 ? QStringLiteral("%1 MiB").arg(limit / mebibyte)
                                              : QStringLiteral("%1 bytes").arg(limit);
  return detail(413, QStringLiteral("The request body is too large (at most %1)").arg(size));
}

Response Response::html(int status, const QString& page)
{
  // The pages load only the server's own covers and audio, and their address (which holds the
  // share token) is never sent to another site.
  return Response{status,
                  {{"Content-Type", "text/html; charset=utf-8"},
                   {"Content-Security-Policy", "default-src 'none'; img-src 'self'; media-src 'self'; style-src 'unsafe-inline'"},
                   {"Referrer-Policy", "no-referrer"}},
                  page.toUtf8()};
}

Response Response::afterWorker(std::function<QVariant()> work, std::function<Response(const QVariant&)> then,
                               SlowWork kind)
{
  Response pending;
  // Only afterWork is set: the server sees it before anything else and answers from then's result,
  // so this status and empty body are never sent.
  pending.afterWork = std::make_shared<WorkerStep>(WorkerStep{std::move(work), std::move(then), kind});
  return pending;
}

}  // namespace orvane::server
