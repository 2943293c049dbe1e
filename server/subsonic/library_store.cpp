/*
 * Builds and runs the SQL behind the library that other apps list. Albums and artists are not
 * tables but groups of song rows by album_id or artist_id. Each group's names, year, genre and
 * cover come from its earliest upload, through correlated subqueries. The asker's stars and play
 * totals are also read by subqueries bound to the viewer id, so every caller must supply values in
 * the exact order their placeholders appear in the assembled text. Most orders end with the group
 * id as a tie-break so pages stay stable. Stars, plays and play queues are written as upserts
 * keyed on the user.
 */
#include "library_store.h"

#include "songs/song_rows.h"
#include "songs/song_tags.h"
#include "storage/store_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace orvane::server::subsonic {

namespace {

// Anyone may upload a song that claims a place in an album (ids are hashes of the case-folded
// names, so a song whose tags differ only in case joins it), so what stands for the whole album or
// artist comes from its earliest upload, which later ones cannot change: its names and cover
// (coverSongOf), and its year and genre from its earliest song that has one.
const QString uploadOrder = QStringLiteral("s.created_at, s.id");

// A value of the earliest upload in the group of s (by its id column), of those meeting condition.
QString ofEarliestUpload(const QString& groupColumn, const QString& value, const QString& condition = {})
{
  // %2 appears twice and the multi-argument arg() fills both. With album_id, f.year and "AND
  // f.year IS NOT NULL" this yields (SELECT f.year FROM songs f WHERE f.album_id = s.album_id AND
  // f.year IS NOT NULL ORDER BY f.created_at, f.id LIMIT 1). The id breaks ties between uploads
  // with the same created_at, so the pick does not change between runs.
  return QStringLiteral("(SELECT %1 FROM songs f WHERE f.%2 = s.%2 %3 ORDER BY f.created_at, f.id LIMIT 1)")
      .arg(value, groupColumn, condition);
}

// Skipping NULL years means an album whose first upload lacks a year still takes one from its next
// upload that has it; an album with no year anywhere yields NULL.
const QString albumYear = ofEarliestUpload(QStringLiteral("album_id"), QStringLiteral("f.year"), QStringLiteral("AND f.year IS NOT NULL"));
const QString albumGenre =
    ofEarliestUpload(QStringLiteral("album_id"), QStringLiteral("f.genre"), QStringLiteral("AND f.genre IS NOT NULL"));

// Every album's columns, grouped by album; the asker's id is bound three times first.
const QString albumColumns =
    QStringLiteral("SELECT s.album_id, ") +
    ofEarliestUpload(QStringLiteral("album_id"), QStringLiteral("COALESCE(f.album, '[Unknown Album]')")) + QStringLiteral(" AS album_name, ") +
    ofEarliestUpload(QStringLiteral("album_id"), QStringLiteral("COALESCE(f.album_artist, f.artist)")) +
    QStringLiteral(" AS album_artist_name, MIN(s.artist_id), COUNT(*), COALESCE(SUM(s.duration_ms), 0), MIN(s.created_at), ") + albumYear +
    QStringLiteral(" AS album_year, ") +
    albumGenre + QStringLiteral(", (SELECT a.starred_at FROM album_stars a WHERE a.user_id = ? AND a.album_id = s.album_id) AS starred, "
                   "(SELECT COALESCE(SUM(p.play_count), 0) FROM plays p JOIN songs x ON x.id = p.song_id "
                   " WHERE p.user_id = ? AND x.album_id = s.album_id) AS plays, "
                   "(SELECT MAX(p.last_played_at) FROM plays p JOIN songs x ON x.id = p.song_id "
                   " WHERE p.user_id = ? AND x.album_id = s.album_id) AS last_played "
                   "FROM songs s WHERE s.album_id IS NOT NULL ");

// Only the starred subquery has a placeholder, so the asker's id is bound once before any other
// value. COUNT(DISTINCT s.album_id) ignores the artist's songs that have no album.
const QString artistColumns =
    QStringLiteral("SELECT s.artist_id, ") +
    ofEarliestUpload(QStringLiteral("artist_id"), QStringLiteral("COALESCE(f.album_artist, f.artist)")) + QStringLiteral(
    " AS artist_name, COUNT(DISTINCT s.album_id), "
    "(SELECT a.starred_at FROM artist_stars a WHERE a.user_id = ? AND a.artist_id = s.artist_id) AS starred "
    "FROM songs s WHERE s.artist_id IS NOT NULL ");

// Album tracks in order: disc, track, then name.
const QString trackOrder = QStringLiteral("COALESCE(s.disc_number, 0), COALESCE(s.track_number, 0), lower(s.song_name), s.id");

// Reads by position, so the order must match albumColumns: id, name, artist, artist id, count,
// duration, created, year, genre, starred, plays, last played. A NULL year becomes 0, and a NULL
// star or last play becomes an empty string.
Album albumFromRow(const QSqlQuery& row)
{
  return {row.value(0).toString(), row.value(1).toString(),  row.value(2).toString(),  row.value(3).toString(),
          row.value(4).toInt(),    row.value(5).toLongLong(), row.value(6).toString(), row.value(7).toInt(),
          row.value(8).toString(), row.value(9).toString(),  row.value(10).toLongLong(), row.value(11).toString()};
}

// Positions follow artistColumns: id, name, album count, starred time (empty when not starred).
Artist artistFromRow(const QSqlQuery& row)
{
  return {row.value(0).toString(), row.value(1).toString(), row.value(2).toInt(), row.value(3).toString()};
}

// Turns free text into a LIKE pattern that matches it anywhere, with the wildcards taken
// literally. This pairs with ESCAPE '\' in the statements that use it.
QString albumLikePattern(const QString& text)
{
  QString escaped = text;
  // The backslash must be escaped first, or the backslashes added for % and _ would be doubled.
  // For example, 50%_off becomes 50\%\_off, and the function returns %50\%\_off%.
  escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
  return u'%' + escaped + u'%';
}

}  // namespace

// Values are appended in the same order as the text. First come the three viewer ids of the select
// list, then the WHERE conditions, then the HAVING values, and last LIMIT and OFFSET.
std::vector<Album> LibraryStore::albums(const AlbumQuery& query) const
{
  using Order = AlbumQuery::Order;
  QVariantList values{query.viewerId, query.viewerId, query.viewerId};
  QString conditions;
  QString having;
  // An album is kept when any of its songs has this artist id, not only its first upload.
  if (!query.artistId.isEmpty()) {
    conditions += QStringLiteral("AND s.artist_id = ? ");
    values << query.artistId;
  }
  // Matched against each song's own album name, case-folded, so one matching song brings the whole
  // album in.
  if (!query.text.isEmpty()) {
    conditions += QStringLiteral("AND lower(COALESCE(s.album, '[Unknown Album]')) LIKE lower(?) ESCAPE '\\' ");
    values << albumLikePattern(query.text);
  }
  QString order;
  switch (query.order) {
  // Newest by the album's latest upload, so a fresh song moves an old album to the front.
  case Order::newest: order = QStringLiteral("MAX(s.created_at) DESC, s.album_id"); break;
  // The smallest case-folded album name within the group; the group id keeps equal names in a
  // fixed order across pages.
  case Order::byName: order = QStringLiteral("lower(MIN(COALESCE(s.album, '[Unknown Album]'))), s.album_id"); break;
  case Order::byArtist:
    order = QStringLiteral("lower(MIN(COALESCE(s.album_artist, s.artist))), lower(MIN(COALESCE(s.album, '[Unknown Album]'))), s.album_id");
    break;
  // No tie-break: each call shuffles anew, so offsets do not page through one fixed order.
  case Order::random: order = QStringLiteral("random()"); break;
  // Only albums the asker starred, most recently starred first through the starred column alias.
  case Order::starred:
    conditions += QStringLiteral("AND s.album_id IN (SELECT album_id FROM album_stars WHERE user_id = ?) ");
    values << query.viewerId;
    order = QStringLiteral("starred DESC, s.album_id");
    break;
  // Both keep only albums with at least one play by the asker. Recent sorts by the latest play
  // time, and frequent sorts by the summed play count.
  case Order::recent:
  case Order::frequent:
    conditions += QStringLiteral("AND s.album_id IN (SELECT x.album_id FROM plays p JOIN songs x ON x.id = p.song_id WHERE p.user_id = ?) ");
    values << query.viewerId;
    order = query.order == Order::recent ? QStringLiteral("last_played DESC, s.album_id") : QStringLiteral("plays DESC, s.album_id");
    break;
  case Order::byYear: {
    // Filters on the album's shown year (its earliest upload's). An album with no year yields NULL
    // and never falls in the range.
    having = QStringLiteral("HAVING ") + albumYear + QStringLiteral(" BETWEEN ? AND ? ");
    // A reversed range is still a range. For example, fromYear 2010 and toYear 2000 bind BETWEEN
    // 2000 AND 2010, and the next line then sorts newest first.
    values << std::min(query.fromYear, query.toYear) << std::max(query.fromYear, query.toYear);
    order = query.fromYear <= query.toYear ? QStringLiteral("album_year, s.album_id") : QStringLiteral("album_year DESC, s.album_id");
    break;
  }
  case Order::byGenre:
    // The album's genre, as shown: a later upload of the same names with another genre does not
    // move the album into that genre's list.
    having = QStringLiteral("HAVING lower(") + albumGenre + QStringLiteral(") = lower(?) ");
    // Compared case-folded, so "rock" finds an album shown as "Rock"; the list is then ordered by
    // name.
    values << query.genre;
    order = QStringLiteral("lower(MIN(COALESCE(s.album, '[Unknown Album]'))), s.album_id");
    break;
  }
  // LIMIT and OFFSET close the statement text, so their values go last.
  values << query.size << query.offset;
  QSqlQuery rows = context_.db.run(albumColumns + conditions + QStringLiteral("GROUP BY s.album_id ") + having +
                                       QStringLiteral("ORDER BY ") + order + QStringLiteral(" LIMIT ? OFFSET ?"),
                                   values);
  std::vector<Album> albums;
  while (rows.next())
    albums.push_back(albumFromRow(rows));
  return albums;
}

Album LibraryStore::album(const QString& viewerId, const QString& albumId) const
{
  // The three viewer ids of the select list come before the album id of the appended condition.
  QSqlQuery row = context_.db.run(albumColumns + QStringLiteral("AND s.album_id = ? GROUP BY s.album_id"),
                                  {viewerId, viewerId, viewerId, albumId});
  if (!row.next())
    throw NotFound(QStringLiteral("Album not found"));
  return albumFromRow(row);
}

// The viewer id goes in twice ahead of the caller's values, for the placeholders in songColumns().
// WHERE TRUE lets every condition begin with AND. The order text may carry a LIMIT or OFFSET whose
// values trail the conditions' values.
std::vector<Song> LibraryStore::songs(const QString& viewerId, const QString& conditions, const QVariantList& values,
                                      const QString& order) const
{
  QSqlQuery rows = context_.db.run(QStringLiteral("SELECT ") + songColumns() + QStringLiteral(" FROM songs s WHERE TRUE ") +
                                       conditions + QStringLiteral(" ORDER BY ") + order,
                                   QVariantList{viewerId, viewerId} + values);
  std::vector<Song> found;
  while (rows.next())
    found.push_back(songFromRow(rows));
  return found;
}

// Missing disc or track numbers sort as 0, so untagged songs come first; the case-folded name and
// then the id settle the rest.
std::vector<Song> LibraryStore::songsOfAlbum(const QString& viewerId, const QString& albumId) const
{
  return songs(viewerId, QStringLiteral("AND s.album_id = ?"), {albumId}, trackOrder);
}

// The default count of the largest int lets the LIMIT clause stay in place while returning every
// artist.
std::vector<Artist> LibraryStore::artists(const QString& viewerId, const QString& text, int offset, int count) const
{
  QVariantList values{viewerId};
  QString conditions;
  if (!text.isEmpty()) {
    conditions = QStringLiteral("AND lower(COALESCE(s.album_artist, s.artist)) LIKE lower(?) ESCAPE '\\' ");
    values << albumLikePattern(text);
  }
  // Values follow the text: viewer id, then the optional pattern, then count and offset.
  values << count << offset;
  QSqlQuery rows = context_.db.run(artistColumns + conditions +
                                       QStringLiteral("GROUP BY s.artist_id ORDER BY lower(MIN(COALESCE(s.album_artist, s.artist))), "
                                                      "s.artist_id LIMIT ? OFFSET ?"),
                                   values);
  std::vector<Artist> artists;
  while (rows.next())
    artists.push_back(artistFromRow(rows));
  return artists;
}

Artist LibraryStore::artist(const QString& viewerId, const QString& artistId) const
{
  // The viewer id for the starred column comes before the artist id of the condition.
  QSqlQuery row = context_.db.run(artistColumns + QStringLiteral("AND s.artist_id = ? GROUP BY s.artist_id"), {viewerId, artistId});
  if (!row.next())
    throw NotFound(QStringLiteral("Artist not found"));
  return artistFromRow(row);
}

std::vector<Genre> LibraryStore::genres() const
{
  // Spellings differing only in case form one genre, shown under the smallest spelling by the
  // database's ordering. The album count skips songs that have no album.
  QSqlQuery rows = context_.db.run(QStringLiteral("SELECT MIN(genre), COUNT(*), COUNT(DISTINCT album_id) FROM songs "
                                                  "WHERE genre IS NOT NULL GROUP BY lower(genre) ORDER BY lower(genre)"));
  std::vector<Genre> genres;
  while (rows.next())
    genres.push_back({rows.value(0).toString(), rows.value(1).toInt(), rows.value(2).toInt()});
  return genres;
}

// An empty genre and a year of 0 or less leave that filter out; a song with no year passes only
// when neither year bound is set.
std::vector<Song> LibraryStore::randomSongs(const QString& viewerId, int size, const QString& genre, int fromYear, int toYear) const
{
  QString conditions;
  QVariantList values;
  if (!genre.isEmpty()) {
    conditions += QStringLiteral("AND lower(s.genre) = lower(?) ");
    values << genre;
  }
  if (fromYear > 0) {
    conditions += QStringLiteral("AND s.year >= ? ");
    values << fromYear;
  }
  if (toYear > 0) {
    conditions += QStringLiteral("AND s.year <= ? ");
    values << toYear;
  }
  // The size fills the LIMIT that rides on the order text, so it is bound after all condition
  // values.
  values << size;
  return songs(viewerId, conditions, values, QStringLiteral("random() LIMIT ?"));
}

std::vector<Song> LibraryStore::songsByGenre(const QString& viewerId, const QString& genre, int count, int offset) const
{
  // Genre fills the condition, then count and offset fill the LIMIT and OFFSET carried in the
  // order text.
  return songs(viewerId, QStringLiteral("AND lower(s.genre) = lower(?)"), {genre, count, offset},
               QStringLiteral("lower(s.song_name), s.id LIMIT ? OFFSET ?"));
}

QString LibraryStore::coverSongOf(const QString& albumOrArtistId) const
{
  // Ids beginning with "ar-" are looked up as artists and all others as albums. An unknown id
  // finds no row, so scalar() returns an invalid value and the function returns an empty string.
  const QString column = albumOrArtistId.startsWith(QLatin1StringView("ar-")) ? QStringLiteral("artist_id") : QStringLiteral("album_id");
  return context_.db
      .scalar(QStringLiteral("SELECT s.id FROM songs s WHERE s.%1 = ? ORDER BY %2 LIMIT 1").arg(column, uploadOrder),
              {albumOrArtistId})
      .toString();
}

void LibraryStore::starAlbum(const QString& userId, const QString& albumId, bool starred)
{
  // Called only so that an unknown album throws NotFound before anything is written; its result is
  // discarded.
  album(userId, albumId);
  // Starring twice keeps the first time through DO NOTHING, and unstarring something not starred
  // deletes no rows.
  if (starred)
    context_.db.run(QStringLiteral("INSERT INTO album_stars (user_id, album_id, starred_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                    {userId, albumId, context_.nowIso()});
  else
    context_.db.run(QStringLiteral("DELETE FROM album_stars WHERE user_id = ? AND album_id = ?"), {userId, albumId});
}

void LibraryStore::starArtist(const QString& userId, const QString& artistId, bool starred)
{
  // Called only so that an unknown artist throws NotFound before anything is written.
  artist(userId, artistId);
  if (starred)
    context_.db.run(QStringLiteral("INSERT INTO artist_stars (user_id, artist_id, starred_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                    {userId, artistId, context_.nowIso()});
  else
    context_.db.run(QStringLiteral("DELETE FROM artist_stars WHERE user_id = ? AND artist_id = ?"), {userId, artistId});
}

std::vector<Album> LibraryStore::starredAlbums(const QString& viewerId) const
{
  AlbumQuery query;
  query.viewerId = viewerId;
  query.order = AlbumQuery::Order::starred;
  // Starred albums are not paged; 10'000 is the cap passed to albums() with offset 0.
  query.size = 10'000;
  return albums(query);
}

std::vector<Artist> LibraryStore::starredArtists(const QString& viewerId) const
{
  // The viewer id is bound twice: first for the starred column in artistColumns, then for the IN
  // subquery. Newest star comes first.
  QSqlQuery rows = context_.db.run(artistColumns + QStringLiteral("AND s.artist_id IN (SELECT artist_id FROM artist_stars WHERE user_id = ?) "
                                                                  "GROUP BY s.artist_id ORDER BY starred DESC"),
                                   {viewerId, viewerId});
  std::vector<Artist> artists;
  while (rows.next())
    artists.push_back(artistFromRow(rows));
  return artists;
}

void LibraryStore::recordPlay(const QString& userId, const QString& songId, const QString& playedAt)
{
  // scalar() returns an invalid value when no row exists, which is how an unknown song is
  // detected.
  if (!context_.db.scalar(QStringLiteral("SELECT 1 FROM songs WHERE id = ?"), {songId}).isValid())
    throw NotFound(QStringLiteral("Song not found"));
  // One row per user and song counts the plays. The last play time only moves forward, so a play
  // reported late cannot pull it back. The times are compared as text, which orders like time when
  // both use the same ISO-8601 UTC form.
  context_.db.run(QStringLiteral("INSERT INTO plays (user_id, song_id, play_count, last_played_at) VALUES (?, ?, 1, ?) "
                                 "ON CONFLICT (user_id, song_id) DO UPDATE SET play_count = plays.play_count + 1, "
                                 "last_played_at = CASE WHEN excluded.last_played_at > plays.last_played_at "
                                 "THEN excluded.last_played_at ELSE plays.last_played_at END"),
                  {userId, songId, playedAt});
}

std::optional<PlayQueue> LibraryStore::playQueue(const QString& userId) const
{
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT song_ids, COALESCE(current_id, ''), position_ms, changed_at, changed_by "
                                                 "FROM play_queues WHERE user_id = ?"),
                                  {userId});
  if (!row.next())
    return std::nullopt;
  PlayQueue queue;
  // The ids are stored as a JSON array in text. Text that does not parse as an array yields no ids
  // rather than an error.
  for (const QJsonValue id : QJsonDocument::fromJson(row.value(0).toByteArray()).array())
    queue.songIds << id.toString();
  queue.currentId = row.value(1).toString();
  queue.positionMs = row.value(2).toLongLong();
  queue.changedAt = row.value(3).toString();
  queue.changedBy = row.value(4).toString();
  return queue;
}

void LibraryStore::savePlayQueue(const QString& userId, const PlayQueue& queue)
{
  // Compact JSON keeps the stored text small; an empty list is stored as [].
  const QString ids = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(queue.songIds)).toJson(QJsonDocument::Compact));
  context_.db.run(QStringLiteral("INSERT INTO play_queues (user_id, song_ids, current_id, position_ms, changed_at, changed_by) "
                                 "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET song_ids = excluded.song_ids, "
                                 "current_id = excluded.current_id, position_ms = excluded.position_ms, "
                                 "changed_at = excluded.changed_at, changed_by = excluded.changed_by"),
                  {userId, ids, queue.currentId.isEmpty() ? QVariant() : QVariant(queue.currentId), queue.positionMs,
                   context_.nowIso(), queue.changedBy});
}

}  // namespace orvane::server::subsonic
