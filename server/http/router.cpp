/*
 * Routes requests through a list of method, path pattern, access and body limit, tried in the
 * order they were added. dispatch runs the first route whose pattern and method both match.
 * bodyRuleFor answers the request reader from the same list before any body arrives, and
 * refusalOfHead checks a session from the head alone. guarded turns the exceptions of both into
 * responses.
 */
#include "router.h"

#include "http_error.h"

#include "logging.h"
#include "storage/database.h"
#include "storage/store_errors.h"

namespace orvane::server {

void Router::add(QByteArray method, const QString& pattern, Access access, Handler handler, qsizetype bodyLimit)
{
  QString expression = QRegularExpression::escape(pattern);
  // The escaped "{id}" becomes a one-segment capture, so "/songs/{id}" matches "/songs/42" with
  // argument "42".
  expression.replace(QStringLiteral("\\{id\\}"), QStringLiteral("([^/]+)"));
  routes_.push_back({std::move(method), QRegularExpression(u'^' + expression + u'$'), access, std::move(handler), bodyLimit});
}

Response Router::dispatch(Request& request) const
{
  // Set once any pattern matches, which tells a wrong method (405) from an unknown path (404).
  bool pathKnown = false;
  for (const Route& route : routes_) {
    const QRegularExpressionMatch match = route.pattern.match(request.path);
    if (!match.hasMatch())
      continue;
    pathKnown = true;
    if (route.method != request.method)
      continue;
    // The capture at index 0 is the whole match and is dropped.
    request.pathArguments = match.capturedTexts().mid(1);
    return guarded(request, [&] {
      // The session lookup runs inside guarded, so its 401 becomes a response like any handler
      // error.
      if (route.access == Access::signedIn)
        request.userId = signedInUser(request);
      return route.handler(request);
    });
  }
  return pathKnown ? Response::detail(405, QStringLiteral("Method Not Allowed"))
                   : Response::detail(404, QStringLiteral("Not Found"));
}

QString Router::signedInUser(const Request& request) const
{
  const QString token = request.bearerToken();
  if (token.isEmpty())
    throw HttpError(401, QStringLiteral("Not authenticated"));
  const QString userId = userOfSession_(token);
  if (userId.isEmpty())
    throw HttpError(401, QStringLiteral("Your session has ended. Sign in again."));
  return userId;
}

BodyRule Router::bodyRuleFor(const QByteArray& method, const QString& path) const
{
  for (const Route& route : routes_) {
    if (route.method == method && route.pattern.match(path).hasMatch())
      return {route.bodyLimit, route.access == Access::signedIn && route.bodyLimit != defaultBodyLimit};
  }
  // Unknown routes get the default limit; dispatch answers them with 404 or 405 afterwards.
  return {defaultBodyLimit, false};
}

std::optional<Response> Router::refusalOfHead(const Request& head) const
{
  bool live = false;
  // live turns true only if signedInUser returned without throwing; otherwise the guarded response
  // is the refusal.
  const Response refusal = guarded(head, [&] {
    signedInUser(head);
    live = true;
    return Response();
  });
  return live ? std::nullopt : std::optional<Response>(refusal);
}

Response Router::guarded(const Request& request, const std::function<Response()>& step)
{
  try {
    return step();
  } catch (const HttpError& refusal) {
    return refusal.response();
  } catch (const NotFound& missing) {
    return Response::detail(404, missing.message());
  } catch (const NotAllowed& refusal) {
    return Response::detail(403, refusal.message());
  } catch (const Conflict& conflict) {
    return Response::detail(409, conflict.message());
  } catch (const DatabaseUnavailable& outage) {
    // Logged once by the database when the outage began.
    return Response::detail(503, QString::fromUtf8(outage.what()));
  } catch (const std::exception& error) {
    qCWarning(lcServerHttp).noquote() << "Request" << request.method << request.path << "failed:" << error.what();
    return Response::detail(500, QStringLiteral("Internal server error"));
  }
}

}  // namespace orvane::server
