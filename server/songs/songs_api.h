#pragma once

#include "http/router.h"
#include "server_context.h"

namespace orvane::server {

class AccountsApi;

// The songs interface under "/song" and the public pages of shared songs.
class SongsApi {
public:
  static constexpr int defaultPageSize = 20;
  static constexpr int maxPageSize = 100;

  SongsApi(ServerContext& context, AccountsApi& accounts) : context_(context), accounts_(accounts) {}
  void addRoutes(Router& router);

private:
  Response list(Request& request);
  QString searchCondition(const QString& text) const;
  Response lyrics(Request& request);
  Response setFavorite(Request& request, bool favorite);
  Response share(Request& request);
  Response unshare(Request& request);
  Response update(Request& request);
  Response remove(Request& request);
  Response sharedPage(Request& request);

  // The song's owner id; 404 when the song does not exist.
  QString ownerOf(const QString& songId) const;
  // 403 unless the user owns the song.
  void requireOwner(const QString& songId, const QString& userId) const;
  QJsonObject songFor(const QString& songId, const QString& userId) const;

  ServerContext& context_;
  AccountsApi& accounts_;
};

}  // namespace orvane::server
