#pragma once

#include "playlist_store.h"

#include "http/router.h"
#include "server_context.h"

namespace orvane::server {

// The account's playlists under "/playlists" and their public pages.
class PlaylistsApi {
public:
  PlaylistsApi(ServerContext& context, PlaylistStore& playlists) : context_(context), playlists_(playlists) {}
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
  QString ownPlaylist(const Request& request) const;

  ServerContext& context_;
  PlaylistStore& playlists_;
};

}  // namespace orvane::server
