#pragma once

#include "upload_checks.h"
#include "upload_sessions.h"

#include "http/router.h"
#include "media/media_check.h"
#include "server_context.h"
#include "songs/song_store.h"

namespace orvane::server {

// New songs: the audio arrives in pieces into an upload session, then one form request turns the
// finished session, a cover and the song's texts into a song.
class UploadsApi {
public:
  UploadsApi(ServerContext& context, SongStore& songs, const UploadLimits& limits, MediaCheckLimits mediaCheck)
      : songs_(songs), limits_(limits), mediaCheck_(std::move(mediaCheck)), sessions_(context, limits)
  {
  }
  void addRoutes(Router& router);
  void purgeExpired() { sessions_.purgeExpired(); }

private:
  Response open(Request& request);
  Response appendPiece(Request& request);
  Response state(Request& request);
  Response drop(Request& request);
  Response createSong(Request& request);

  SongStore& songs_;
  UploadLimits limits_;
  MediaCheckLimits mediaCheck_;
  UploadSessions sessions_;
  UploadChecks checks_;
};

}  // namespace orvane::server
