/*
 * Serves the signed-in user's playlists as JSON routes, plus a public HTML page reached through a
 * share token. Each handler reads its path arguments and body, asks the PlaylistStore, and turns
 * the result into a reply. Every handler that acts on one playlist first goes through ownPlaylist,
 * so a playlist of another account is refused before anything is read or changed. The shared page
 * needs no sign-in and finds its playlist by token alone.
 */
#include "playlists_api.h"

#include "http/body_reader.h"
#include "media/media_files.h"
#include "songs/song_json.h"

#include <QJsonArray>

namespace orvane::server {

namespace {

// The body's "name" is trimmed before it is checked, so "  Mix  " is stored as "Mix" and a name of
// only spaces is rejected as empty. The 100 limit counts QString units, which are UTF-16 code
// units.
QString validPlaylistName(const Request& request)
{
  const QString name = BodyReader(request).text(QStringLiteral("name")).trimmed();
  if (name.isEmpty())
    throw valueError(QStringLiteral("name"), QStringLiteral("must not be empty"));
  if (name.size() > 100)
    throw valueError(QStringLiteral("name"), QStringLiteral("must be at most 100 characters"));
  return name;
}

// Cover file names become media URL paths, in the order the store gives them. createdAt is not
// part of the reply.
QJsonObject playlistJson(const Playlist& playlist)
{
  QJsonArray covers;
  for (const QString& cover : playlist.coverFiles)
    covers.append(mediaUrlPath(MediaKind::Cover, cover));
  return {{QStringLiteral("id"), playlist.id},
          {QStringLiteral("name"), playlist.name},
          {QStringLiteral("song_count"), playlist.songCount},
          {QStringLiteral("covers"), covers},
          {QStringLiteral("is_shared"), playlist.isShared}};
}

}  // namespace

// Every route except the last needs a signed-in user; "/p/{id}" is open to anyone because the
// token in its path is the only check. Both placeholders share the name {id}, so handlers take
// them by position: argument 0 is the playlist and argument 1 is the song.
void PlaylistsApi::addRoutes(Router& router)
{
  router.add("GET", QStringLiteral("/playlists"), Access::signedIn, [this](Request& r) { return list(r); });
  router.add("POST", QStringLiteral("/playlists"), Access::signedIn, [this](Request& r) { return create(r); });
  router.add("GET", QStringLiteral("/playlists/{id}"), Access::signedIn, [this](Request& r) { return detail(r); });
  router.add("PATCH", QStringLiteral("/playlists/{id}"), Access::signedIn, [this](Request& r) { return rename(r); });
  router.add("DELETE", QStringLiteral("/playlists/{id}"), Access::signedIn, [this](Request& r) { return remove(r); });
  router.add("PUT", QStringLiteral("/playlists/{id}/songs/{id}"), Access::signedIn, [this](Request& r) { return addSong(r); });
  router.add("DELETE", QStringLiteral("/playlists/{id}/songs/{id}"), Access::signedIn, [this](Request& r) { return removeSong(r); });
  router.add("POST", QStringLiteral("/playlists/{id}/share"), Access::signedIn, [this](Request& r) { return share(r); });
  router.add("DELETE", QStringLiteral("/playlists/{id}/share"), Access::signedIn, [this](Request& r) { return unshare(r); });
  router.add("GET", QStringLiteral("/p/{id}"), Access::anyone, [this](Request& r) { return sharedPage(r); });
}

// requireOwned throws NotFound for a playlist the user does not own, so every caller holds an id
// that belongs to the requester.
QString PlaylistsApi::ownPlaylist(const Request& request) const
{
  const QString id = request.pathArguments.value(0);
  playlists_.requireOwned(id, request.userId);
  return id;
}

// The store already limits the list to the requester's playlists; the array is wrapped in an
// object under "items".
Response PlaylistsApi::list(Request& request)
{
  QJsonArray items;
  for (const Playlist& playlist : playlists_.ownedBy(request.userId))
    items.append(playlistJson(playlist));
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}));
}

Response PlaylistsApi::detail(Request& request)
{
  // Ownership is checked before find, so find only runs for the user's own playlists. The user is
  // passed to songsOf as the viewer.
  const QString playlistId = ownPlaylist(request);
  QJsonObject object = playlistJson(playlists_.find(playlistId));
  object.insert(QStringLiteral("songs"), songsJson(playlists_.songsOf(playlistId, request.userId)));
  return Response::json(200, QJsonDocument(object));
}

Response PlaylistsApi::create(Request& request)
{
  // The name is validated before create, so a bad name creates nothing. The reply re-reads the new
  // playlist, which gives it the same shape as the entries of list.
  const QString id = playlists_.create(request.userId, validPlaylistName(request));
  return Response::json(201, QJsonDocument(playlistJson(playlists_.find(id))));
}

Response PlaylistsApi::rename(Request& request)
{
  // Ownership is checked before the name, so a foreign playlist id gives NotFound even when the
  // name is also invalid.
  const QString playlistId = ownPlaylist(request);
  playlists_.rename(playlistId, validPlaylistName(request));
  return Response::json(200, QJsonDocument(playlistJson(playlists_.find(playlistId))));
}

Response PlaylistsApi::remove(Request& request)
{
  playlists_.remove(ownPlaylist(request));
  return Response::noContent();
}

Response PlaylistsApi::addSong(Request& request)
{
  // The reply is 204 whether the song was newly added or already in the playlist.
  playlists_.addSong(ownPlaylist(request), request.pathArguments.value(1));
  return Response::noContent();
}

Response PlaylistsApi::removeSong(Request& request)
{
  playlists_.removeSong(ownPlaylist(request), request.pathArguments.value(1));
  return Response::noContent();
}

Response PlaylistsApi::share(Request& request)
{
  const QString token = playlists_.share(ownPlaylist(request));
  // The link joins context_.publicUrl, "/p/" and the token, which is the path that sharedPage is
  // routed on. When no public URL was configured, ServerApp::listen fills it in.
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("url"), context_.publicUrl + QStringLiteral("/p/") + token}}));
}

Response PlaylistsApi::unshare(Request& request)
{
  playlists_.unshare(ownPlaylist(request));
  return Response::noContent();
}

Response PlaylistsApi::sharedPage(Request& request)
{
  // An unknown or unshared token gets a 404 HTML page rather than JSON, because this route is
  // opened in a browser.
  const std::optional<SharedPlaylist> playlist = playlists_.findShared(request.pathArguments.value(0));
  if (!playlist)
    return Response::html(404, QStringLiteral("<!doctype html><title>Not found</title><p>This link has ended.</p>"));
  QString rows;
  // Name and artist are HTML-escaped, so "A & B" appears as "A &amp; B". The multi-argument arg
  // replaces all placeholders in one pass, so a "%2" typed inside a song name is not substituted
  // again.
  for (const Song& song : playlist->songs)
    rows += QStringLiteral("<li><b>%1</b> – %2<br><audio controls preload=\"none\" src=\"%3\"></audio></li>")
                .arg(song.name.toHtmlEscaped(), song.artist.toHtmlEscaped(), mediaUrlPath(MediaKind::Audio, song.audioFile));
  // %1 fills both the title and the heading. The one-pass arg keeps a "%1" in the escaped rows
  // from being replaced by the playlist name.
  return Response::html(200, QStringLiteral("<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>%1 – Orvane Music</title>"
                                            "<body style=\"background:#121212;color:#fff;font-family:sans-serif\">"
                                            "<h1>%1</h1><ol>%2</ol></body></html>")
                                 .arg(playlist->name.toHtmlEscaped(), rows));
}

}  // namespace orvane::server
