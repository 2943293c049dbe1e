/*
 * Reads and writes playlists and their ordered song lists through the context's database. Only
 * requireOwned checks the owner; the other methods act on whatever id they are given, so callers
 * check ownership first. find builds one playlist with its song count and first covers, and
 * ownedBy calls it once per playlist. findShared reaches a playlist by its share token, and share
 * and unshare delegate the token to the shared token helpers.
 */
#include "playlist_store.h"

#include "security/crypto.h"
#include "songs/song_rows.h"
#include "storage/share_tokens.h"
#include "storage/store_errors.h"

#include <QSqlQuery>

namespace orvane::server {

namespace {

NotFound unknownPlaylist() { return NotFound(QStringLiteral("Playlist not found")); }

}  // namespace

void PlaylistStore::requireOwned(const QString& playlistId, const QString& userId) const
{
  // A missing playlist and another user's playlist raise the same NotFound, so a caller cannot
  // tell that another user's playlist exists.
  if (!context_.db.scalar(QStringLiteral("SELECT 1 FROM playlists WHERE id = ? AND owner_id = ?"), {playlistId, userId}).isValid())
    throw unknownPlaylist();
}

Playlist PlaylistStore::find(const QString& playlistId) const
{
  // The columns are 0 id, 1 name, 2 shared flag, 3 song count, 4 created_at; the Playlist below
  // takes them in the order 0, 1, 3, covers, 2, 4.
  QSqlQuery row = context_.db.run(
      QStringLiteral("SELECT id, name, share_token IS NOT NULL, "
                     "(SELECT COUNT(*) FROM playlist_songs WHERE playlist_id = p.id), created_at FROM playlists p WHERE id = ?"),
      {playlistId});
  if (!row.next())
    throw unknownPlaylist();
  Playlist playlist{row.value(0).toString(), row.value(1).toString(), row.value(3).toInt(), {}, row.value(2).toBool(),
                    row.value(4).toString()};
  // Covers come in playlist order, capped at maxCovers.
  QSqlQuery covers = context_.db.run(
      QStringLiteral("SELECT s.cover_file FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id "
                     "WHERE ps.playlist_id = ? ORDER BY ps.position LIMIT ?"),
      {playlistId, maxCovers});
  while (covers.next())
    playlist.coverFiles << covers.value(0).toString();
  return playlist;
}

std::vector<Playlist> PlaylistStore::ownedBy(const QString& userId) const
{
  QStringList ids;
  // Newest first, with the id breaking ties between equal timestamps; the ids are gathered before
  // any find call, so each playlist then costs two more queries.
  QSqlQuery rows = context_.db.run(QStringLiteral("SELECT id FROM playlists WHERE owner_id = ? ORDER BY created_at DESC, id"),
                                   {userId});
  while (rows.next())
    ids << rows.value(0).toString();
  std::vector<Playlist> playlists;
  for (const QString& id : ids)
    playlists.push_back(find(id));
  return playlists;
}

std::vector<Song> PlaylistStore::songsOf(const QString& playlistId, const QString& viewerId) const
{
  // The bind order follows the placeholders: the two viewer slots inside songColumns come before
  // the playlist id.
  QSqlQuery rows = context_.db.run(QStringLiteral("SELECT ") + songColumns() +
                                       QStringLiteral(" FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id "
                                                      "WHERE ps.playlist_id = ? ORDER BY ps.position"),
                                   {viewerId, viewerId, playlistId});
  std::vector<Song> songs;
  while (rows.next())
    songs.push_back(songFromRow(rows));
  return songs;
}

QString PlaylistStore::create(const QString& ownerId, const QString& name)
{
  const QString id = crypto::randomHex(16);
  context_.db.run(QStringLiteral("INSERT INTO playlists (id, owner_id, name, created_at) VALUES (?, ?, ?, ?)"),
                  {id, ownerId, name, context_.nowIso()});
  return id;
}

void PlaylistStore::rename(const QString& playlistId, const QString& name)
{
  context_.db.run(QStringLiteral("UPDATE playlists SET name = ? WHERE id = ?"), {name, playlistId});
}

void PlaylistStore::remove(const QString& playlistId)
{
  context_.db.run(QStringLiteral("DELETE FROM playlists WHERE id = ?"), {playlistId});
}

void PlaylistStore::addSong(const QString& playlistId, const QString& songId)
{
  // An unknown song throws here, before any row is written.
  songs_.requireSong(songId);
  // The new position is one past the highest, so the first song gets 1, and removals leave gaps
  // without changing the order; a conflicting insert is skipped, and the existing row keeps its
  // place.
  context_.db.run(QStringLiteral("INSERT INTO playlist_songs (playlist_id, song_id, position) VALUES "
                                 "(?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM playlist_songs WHERE playlist_id = ?)) "
                                 "ON CONFLICT DO NOTHING"),
                  {playlistId, songId, playlistId});
}

void PlaylistStore::removeSong(const QString& playlistId, const QString& songId)
{
  context_.db.run(QStringLiteral("DELETE FROM playlist_songs WHERE playlist_id = ? AND song_id = ?"), {playlistId, songId});
}

QString PlaylistStore::share(const QString& playlistId) { return shareTokenFor(context_.db, QLatin1StringView("playlists"), playlistId); }

void PlaylistStore::unshare(const QString& playlistId) { endShare(context_.db, QLatin1StringView("playlists"), playlistId); }

std::optional<SharedPlaylist> PlaylistStore::findShared(const QString& shareToken) const
{
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT id, name FROM playlists WHERE share_token = ?"), {shareToken});
  // An unknown token gives nullopt rather than NotFound.
  if (!row.next())
    return std::nullopt;
  const QString id = row.value(0).toString();
  SharedPlaylist shared{row.value(1).toString(), {}};
  // An empty viewer id is bound in the viewer slots of songColumns.
  shared.songs = songsOf(id, QString());
  return shared;
}

}  // namespace orvane::server
