#pragma once

#include "song_store.h"

#include "http/router.h"
#include "server_context.h"

namespace orvane::server {

// The songs interface under "/song" and the public pages of shared songs.
class SongsApi {
public:
  SongsApi(ServerContext& context, SongStore& songs) : context_(context), songs_(songs) {}
  void addRoutes(Router& router);

private:
  Response list(Request& request);
  Response lyrics(Request& request);
  Response setFavorite(Request& request, bool favorite);
  Response share(Request& request);
  Response unshare(Request& request);
  Response update(Request& request);
  Response remove(Request& request);
  Response sharedPage(Request& request);

  ServerContext& context_;
  SongStore& songs_;
};

}  // namespace orvane::server
