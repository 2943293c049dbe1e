#pragma once

#include "http/router.h"
#include "server_context.h"

namespace orvane::server {

class AccountsApi;

// The account's playlists under "/playlists" and their public pages.
class PlaylistsApi {
public:
  static constexpr int maxCovers = 4;

  PlaylistsApi(ServerContext& context, AccountsApi& accounts) : context_(context), accounts_(accounts) {}
  void addRoutes(Router& router);

private:
  Response list(Request& request);
  Response detail(Request& request);
  Response create(Request& request);
  Response rename(Request& request);
  Response remove(Request& request);
  Response addSong(Request& request);
  Response removeSong(Request& request);
  Response share(Request& request);
  Response unshare(Request& request);
  Response sharedPage(Request& request);

  // The playlist id of the request, after checking that it belongs to the user (404 otherwise:
  // other accounts' playlists do not exist for this one).
  QString ownPlaylist(const Request& request, const QString& userId) const;
  QJsonObject playlistObject(const QString& playlistId) const;
  static QString validName(const Request& request);

  ServerContext& context_;
  AccountsApi& accounts_;
};

}  // namespace orvane::server
