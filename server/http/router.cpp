#include "router.h"

#include "http_error.h"

#include "storage/database.h"

#include <QDebug>

namespace orvane::server {

void Router::add(QByteArray method, const QString& pattern, Handler handler, qsizetype bodyLimit)
{
  QString expression = QRegularExpression::escape(pattern);
  expression.replace(QStringLiteral("\\{id\\}"), QStringLiteral("([^/]+)"));
  routes_.push_back({std::move(method), QRegularExpression(u'^' + expression + u'$'), std::move(handler), bodyLimit});
}

Response Router::dispatch(Request& request) const
{
  bool pathKnown = false;
  for (const Route& route : routes_) {
    const QRegularExpressionMatch match = route.pattern.match(request.path);
    if (!match.hasMatch())
      continue;
    pathKnown = true;
    if (route.method != request.method)
      continue;
    request.pathArguments = match.capturedTexts().mid(1);
    return guarded(request, [&] { return route.handler(request); });
  }
  return pathKnown ? Response::detail(405, QStringLiteral("Method Not Allowed"))
                   : Response::detail(404, QStringLiteral("Not Found"));
}

qsizetype Router::bodyLimitFor(const QByteArray& method, const QString& path) const
{
  for (const Route& route : routes_) {
    if (route.method == method && route.pattern.match(path).hasMatch())
      return route.bodyLimit;
  }
  return defaultBodyLimit;
}

Response Router::guarded(const Request& request, const std::function<Response()>& step)
{
  try {
    return step();
  } catch (const HttpError& refusal) {
    return refusal.response();
  } catch (const DatabaseUnavailable& outage) {
    // Logged once by the database when the outage began.
    return Response::detail(503, QString::fromUtf8(outage.what()));
  } catch (const std::exception& error) {
    qWarning().noquote() << "Request" << request.method << request.path << "failed:" << error.what();
    return Response::detail(500, QStringLiteral("Internal server error"));
  }
}

}  // namespace orvane::server
