#pragma once

#include "library_store.h"
#include "subsonic_auth.h"
#include "subsonic_reply.h"

#include "http/router.h"
#include "playlists/playlist_store.h"
#include "server_context.h"
#include "songs/song_store.h"

#include <functional>

namespace orvane::server::subsonic {

// What the API works on: the same stores as the app's routes, and its own for albums and plays.
struct SubsonicStores {
  SongStore& songs;
  PlaylistStore& playlists;
  LibraryStore& library;
  AccountStore& accounts;
};

// The OpenSubsonic API under /rest/, for the phone and desktop apps that speak it: every method
// with and without ".view", by GET or POST (a form body), answered in XML or (f=json) JSON.
class SubsonicApi {
public:
  SubsonicApi(ServerContext& context, SubsonicStores stores, Authenticator& authenticator)
      : context_(context), stores_(stores), auth_(authenticator)
  {
  }
  void addRoutes(Router& router);

  // One call of a method, once its caller is known.
  struct Call {
    const Request& request;
    const Params& params;
    QString userId;
    QString username;
  };
  using Method = std::function<Response(const Call&)>;

private:
  void addMethod(Router& router, const QString& name, Method method);
  Response answer(const Request& request, const Method& method);

  // System
  Response ping(const Call& call);
  Response license(const Call& call);
  Response extensions(const Call& call);
  Response user(const Call& call);
  // Browsing
  Response musicFolders(const Call& call);
  Response artists(const Call& call, bool indexes);
  Response artist(const Call& call);
  Response album(const Call& call);
  Response song(const Call& call);
  Response musicDirectory(const Call& call);
  Response genres(const Call& call);
  Response albumList(const Call& call, bool byTags);
  Response randomSongs(const Call& call);
  Response songsByGenre(const Call& call);
  Response search(const Call& call, bool byTags);
  // Media
  Response stream(const Call& call);
  Response coverArt(const Call& call);
  Response lyricsBySongId(const Call& call);
  Response lyrics(const Call& call);
  // Favourites, plays, playlists, play queue
  Response star(const Call& call, bool starred);
  Response starred(const Call& call, bool byTags);
  Response scrobble(const Call& call);
  Response playlists(const Call& call);
  Response playlist(const Call& call);
  Response createPlaylist(const Call& call);
  Response updatePlaylist(const Call& call);
  Response deletePlaylist(const Call& call);
  Response playQueue(const Call& call);
  Response savePlayQueue(const Call& call);

  // A song as the API's "child" element.
  QJsonObject songJson(const Song& song) const;
  QJsonArray songsJson(const std::vector<Song>& songs) const;
  // Songs in the library's order (newest first), those matching text when set, from offset on.
  std::vector<Song> songWindow(const QString& viewerId, const QString& text, bool favoritesOnly, int offset, int count) const;
  QJsonObject playlistJson(const Playlist& playlist, const QString& username, const std::vector<Song>& songs) const;

  ServerContext& context_;
  SubsonicStores stores_;
  Authenticator& auth_;
};

}  // namespace orvane::server::subsonic
