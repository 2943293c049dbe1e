#pragma once

#include "http_types.h"

#include <QRegularExpression>

#include <functional>
#include <vector>

namespace orvane::server {

using Handler = std::function<Response(Request&)>;

// Routes by method and path pattern; "{id}" in a pattern captures one path segment.
class Router {
public:
  // Every route takes JSON or nothing unless it names a larger limit (audio pieces, forms).
  static constexpr qsizetype defaultBodyLimit = 1024 * 1024;

  void add(QByteArray method, const QString& pattern, Handler handler, qsizetype bodyLimit = defaultBodyLimit);
  // The response of the matching route: 404 for an unknown path, 405 for a known path with another
  // method.
  // The body has been read within the route's limit (bodyLimitFor).
  Response dispatch(Request& request) const;
  // The most body the route of the method and path takes; the default for unknown routes.
  qsizetype bodyLimitFor(const QByteArray& method, const QString& path) const;
  // What a handler step answers, with its refusals and faults turned into replies.
  static Response guarded(const Request& request, const std::function<Response()>& step);

private:
  struct Route {
    QByteArray method;
    QRegularExpression pattern;
    Handler handler;
    qsizetype bodyLimit;
  };
  std::vector<Route> routes_;
};

}  // namespace orvane::server
