#pragma once

#include "http_types.h"

#include <QRegularExpression>

#include <functional>
#include <optional>
#include <vector>

namespace orvane::server {

using Handler = std::function<Response(Request&)>;

// Who may use a route. For signedIn routes the router finds the session's user before the handler
// runs (401 without a live session) and hands it over in Request::userId.
enum class Access { anyone, signedIn };

// Routes by method and path pattern; "{id}" in a pattern captures one path segment.
class Router {
public:
  // Every route takes JSON or nothing unless it names a larger limit (audio pieces, forms).
  static constexpr qsizetype defaultBodyLimit = 1024 * 1024;
  // The user of a live session token, or empty; may throw like a handler.
  using SessionLookup = std::function<QString(const QString& token)>;

  explicit Router(SessionLookup userOfSession) : userOfSession_(std::move(userOfSession)) {}

  void add(QByteArray method, const QString& pattern, Access access, Handler handler, qsizetype bodyLimit = defaultBodyLimit);
  // The response of the matching route: 404 for an unknown path, 405 for a known path with another
  // method.
  // The body has been read within the route's limit (bodyLimitFor).
  Response dispatch(Request& request) const;
  // What body the route of the method and path takes; the default for unknown routes. Signed-in
  // routes that name a limit of their own (uploads) have their session checked from the head.
  BodyRule bodyRuleFor(const QByteArray& method, const QString& path) const;
  // The refusal of a head without a live session; none when its body may follow.
  std::optional<Response> refusalOfHead(const Request& head) const;
  // What a handler step answers, with its refusals and faults turned into replies: store errors
  // become 404 (not found), 403 (not allowed) and 409 (conflict) with their message as detail.
  static Response guarded(const Request& request, const std::function<Response()>& step);

private:
  struct Route {
    QByteArray method;
    QRegularExpression pattern;
    Access access;
    Handler handler;
    qsizetype bodyLimit;
  };
  // The signed-in user of the request; throws a 401 HttpError.
  QString signedInUser(const Request& request) const;

  SessionLookup userOfSession_;
  std::vector<Route> routes_;
};

}  // namespace orvane::server
