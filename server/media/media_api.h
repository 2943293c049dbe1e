#pragma once

#include "http/router.h"
#include "server_context.h"

namespace orvane::server {

// Audio and covers by plain GET (no authorisation: the names are unguessable), with byte ranges
// so that players can seek.
class MediaApi {
public:
  explicit MediaApi(ServerContext& context) : context_(context) {}
  void addRoutes(Router& router);

private:
  ServerContext& context_;
};

// The reply for a file, whole or the one range the "Range" header asks for (206 / 416).
Response fileResponse(const QString& path, const QByteArray& contentType, const QByteArray& rangeHeader);

}  // namespace orvane::server
