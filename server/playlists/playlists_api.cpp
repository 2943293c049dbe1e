#include "playlists_api.h"

#include "accounts/accounts_api.h"
#include "http/body_reader.h"
#include "media/media_files.h"
#include "security/crypto.h"
#include "songs/song_json.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace orvane::server {

namespace {

const QString playlistNotFound = QStringLiteral("Playlist not found");

}  // namespace

void PlaylistsApi::addRoutes(Router& router)
{
  router.add("GET", QStringLiteral("/playlists"), [this](Request& r) { return list(r); });
  router.add("POST", QStringLiteral("/playlists"), [this](Request& r) { return create(r); });
  router.add("GET", QStringLiteral("/playlists/{id}"), [this](Request& r) { return detail(r); });
  router.add("PATCH", QStringLiteral("/playlists/{id}"), [this](Request& r) { return rename(r); });
  router.add("DELETE", QStringLiteral("/playlists/{id}"), [this](Request& r) { return remove(r); });
  router.add("PUT", QStringLiteral("/playlists/{id}/songs/{id}"), [this](Request& r) { return addSong(r); });
  router.add("DELETE", QStringLiteral("/playlists/{id}/songs/{id}"), [this](Request& r) { return removeSong(r); });
  router.add("POST", QStringLiteral("/playlists/{id}/share"), [this](Request& r) { return share(r); });
  router.add("DELETE", QStringLiteral("/playlists/{id}/share"), [this](Request& r) { return unshare(r); });
  router.add("GET", QStringLiteral("/p/{id}"), [this](Request& r) { return sharedPage(r); });
}

QString PlaylistsApi::ownPlaylist(const Request& request, const QString& userId) const
{
  const QString id = request.pathArguments.value(0);
  if (!context_.db.scalar(QStringLiteral("SELECT 1 FROM playlists WHERE id = ? AND owner_id = ?"), {id, userId}).isValid())
    throw HttpError(404, playlistNotFound);
  return id;
}

QString PlaylistsApi::validName(const Request& request)
{
  const QString name = BodyReader(request).text(QStringLiteral("name")).trimmed();
  if (name.isEmpty())
    throw valueError(QStringLiteral("name"), QStringLiteral("must not be empty"));
  if (name.size() > 100)
    throw valueError(QStringLiteral("name"), QStringLiteral("must be at most 100 characters"));
  return name;
}

QJsonObject PlaylistsApi::playlistObject(const QString& playlistId) const
{
  QSqlQuery row = context_.db.run(
      QStringLiteral("SELECT id, name, share_token IS NOT NULL, "
                     "(SELECT COUNT(*) FROM playlist_songs WHERE playlist_id = p.id) FROM playlists p WHERE id = ?"),
      {playlistId});
  if (!row.next())
    throw HttpError(404, playlistNotFound);
  QJsonArray covers;
  QSqlQuery coverRows = context_.db.run(
      QStringLiteral("SELECT s.cover_file FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id "
                     "WHERE ps.playlist_id = ? ORDER BY ps.position LIMIT ?"),
      {playlistId, maxCovers});
  while (coverRows.next())
    covers.append(mediaUrlPath(MediaKind::Cover, coverRows.value(0).toString()));
  return {{QStringLiteral("id"), row.value(0).toString()},
          {QStringLiteral("name"), row.value(1).toString()},
          {QStringLiteral("song_count"), row.value(3).toInt()},
          {QStringLiteral("covers"), covers},
          {QStringLiteral("is_shared"), row.value(2).toBool()}};
}

Response PlaylistsApi::list(Request& request)
{
  const QString userId = accounts_.requireUser(request);
  QJsonArray items;
  QSqlQuery rows = context_.db.run(QStringLiteral("SELECT id FROM playlists WHERE owner_id = ? ORDER BY created_at DESC, id"),
                                   {userId});
  while (rows.next())
    items.append(playlistObject(rows.value(0).toString()));
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}));
}

Response PlaylistsApi::detail(Request& request)
{
  const QString userId = accounts_.requireUser(request);
  const QString playlistId = ownPlaylist(request, userId);
  QJsonObject object = playlistObject(playlistId);
  QJsonArray songs;
  QSqlQuery rows = context_.db.run(QStringLiteral("SELECT ") + songColumns() +
                                       QStringLiteral(" FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id "
                                                      "WHERE ps.playlist_id = ? ORDER BY ps.position"),
                                   {userId, userId, playlistId});
  while (rows.next())
    songs.append(songObject(rows));
  object.insert(QStringLiteral("songs"), songs);
  return Response::json(200, QJsonDocument(object));
}

Response PlaylistsApi::create(Request& request)
{
  const QString userId = accounts_.requireUser(request);
  const QString id = crypto::randomHex(16);
  context_.db.run(QStringLiteral("INSERT INTO playlists (id, owner_id, name, created_at) VALUES (?, ?, ?, ?)"),
                  {id, userId, validName(request), context_.nowIso()});
  return Response::json(201, QJsonDocument(playlistObject(id)));
}

Response PlaylistsApi::rename(Request& request)
{
  const QString playlistId = ownPlaylist(request, accounts_.requireUser(request));
  context_.db.run(QStringLiteral("UPDATE playlists SET name = ? WHERE id = ?"), {validName(request), playlistId});
  return Response::json(200, QJsonDocument(playlistObject(playlistId)));
}

Response PlaylistsApi::remove(Request& request)
{
  const QString playlistId = ownPlaylist(request, accounts_.requireUser(request));
  context_.db.run(QStringLiteral("DELETE FROM playlists WHERE id = ?"), {playlistId});
  return Response::noContent();
}

Response PlaylistsApi::addSong(Request& request)
{
  const QString playlistId = ownPlaylist(request, accounts_.requireUser(request));
  const QString songId = request.pathArguments.value(1);
  if (!context_.db.scalar(QStringLiteral("SELECT 1 FROM songs WHERE id = ?"), {songId}).isValid())
    throw HttpError(404, QStringLiteral("Song not found"));
  context_.db.run(QStringLiteral("INSERT INTO playlist_songs (playlist_id, song_id, position) VALUES "
                                 "(?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM playlist_songs WHERE playlist_id = ?)) "
                                 "ON CONFLICT DO NOTHING"),
                  {playlistId, songId, playlistId});
  return Response::noContent();
}

Response PlaylistsApi::removeSong(Request& request)
{
  const QString playlistId = ownPlaylist(request, accounts_.requireUser(request));
  context_.db.run(QStringLiteral("DELETE FROM playlist_songs WHERE playlist_id = ? AND song_id = ?"),
                  {playlistId, request.pathArguments.value(1)});
  return Response::noContent();
}

Response PlaylistsApi::share(Request& request)
{
  const QString playlistId = ownPlaylist(request, accounts_.requireUser(request));
  QString token = context_.db.scalar(QStringLiteral("SELECT share_token FROM playlists WHERE id = ?"), {playlistId}).toString();
  if (token.isEmpty()) {
    token = crypto::randomToken(16);
    context_.db.run(QStringLiteral("UPDATE playlists SET share_token = ? WHERE id = ?"), {token, playlistId});
  }
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("url"), context_.publicUrl + QStringLiteral("/p/") + token}}));
}

Response PlaylistsApi::unshare(Request& request)
{
  const QString playlistId = ownPlaylist(request, accounts_.requireUser(request));
  context_.db.run(QStringLiteral("UPDATE playlists SET share_token = NULL WHERE id = ?"), {playlistId});
  return Response::noContent();
}

Response PlaylistsApi::sharedPage(Request& request)
{
  const QString id = context_.db.scalar(QStringLiteral("SELECT id FROM playlists WHERE share_token = ?"),
                                        {request.pathArguments.value(0)}).toString();
  if (id.isEmpty())
    return Response::html(404, QStringLiteral("<!doctype html><title>Not found</title><p>This link has ended.</p>"));
  QString rows;
  QSqlQuery songs = context_.db.run(
      QStringLiteral("SELECT s.song_name, s.artist, s.audio_file FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id "
                     "WHERE ps.playlist_id = ? ORDER BY ps.position"),
      {id});
  while (songs.next())
    rows += QStringLiteral("<li><b>%1</b> – %2<br><audio controls preload=\"none\" src=\"%3\"></audio></li>")
                .arg(songs.value(0).toString().toHtmlEscaped(), songs.value(1).toString().toHtmlEscaped(),
                     mediaUrlPath(MediaKind::Audio, songs.value(2).toString()));
  const QString name = context_.db.scalar(QStringLiteral("SELECT name FROM playlists WHERE id = ?"), {id}).toString().toHtmlEscaped();
  return Response::html(200, QStringLiteral("<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>%1 – Orvane Music</title>"
                                            "<body style=\"background:#121212;color:#fff;font-family:sans-serif\">"
                                            "<h1>%1</h1><ol>%2</ol></body></html>")
                                 .arg(name, rows));
}

}  // namespace orvane::server
