#include "song_store.h"

#include "song_rows.h"
#include "song_tags.h"

#include "logging.h"
#include "media/media_files.h"
#include "security/crypto.h"
#include "storage/share_tokens.h"
#include "storage/store_errors.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlQuery>

namespace orvane::server {

namespace {

const QString songNotFound = QStringLiteral("Song not found");

QVariant storedNumber(std::optional<double> value) { return value ? QVariant(*value) : QVariant(); }

// Rows asked for a page: one more than it holds tells whether another follows. Page sizes share a
// few such numbers; the rows past the page are dropped.
int rowsToRead(int pageSize)
{
  for (const int rows : {SongStore::defaultPageSize + 1, 51, SongStore::maxPageSize + 1}) {
    if (rows > pageSize)
      return rows;
  }
  return SongStore::maxPageSize + 1;
}

// A LIKE pattern that matches text literally.
QString containsPattern(const QString& text)
{
  QString escaped = text;
  escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
  return u'%' + escaped + u'%';
}

QVariant waveformText(const std::optional<std::vector<double>>& waveform)
{
  if (!waveform)
    return {};
  return QString::fromUtf8(QJsonDocument(waveformArray(*waveform)).toJson(QJsonDocument::Compact));
}

}  // namespace

QString SongStore::create(const NewSong& song)
{
  const QString audio = song.audioFile.isEmpty() ? storeMedia(context_, MediaKind::Audio, song.audio, song.audioExtension)
                                                 : adoptMedia(context_, MediaKind::Audio, song.audioFile, song.audioExtension);
  QString cover;
  QString id;
  try {
    cover = storeMedia(context_, MediaKind::Cover, song.cover, song.coverExtension);
    id = crypto::randomHex(16);
    context_.db.run(QStringLiteral("INSERT INTO songs (id, owner_id, song_name, artist, hex_code, lyrics, created_at, "
                                   "audio_file, cover_file, waveform, loudness_lufs, sample_peak) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, song.ownerId, song.name, song.artist, song.hexCode.toLower(),
                     song.lyrics.isEmpty() ? QVariant() : QVariant(song.lyrics), song.createdAt.value_or(context_.nowIso()),
                     audio, cover, waveformText(song.waveform), storedNumber(song.loudnessLufs),
                     storedNumber(song.samplePeak)});
  } catch (...) {
    discardNewMediaFiles(context_, {audio, cover});
    throw;
  }
  // The song is stored from here; not being measured (or its tags not being read) later only
  // leaves it unlevelled (or in the unknown album).
  try {
    if (song.tags)
      writeTags(id, *song.tags, song.artist);
    else {
      context_.db.run(QStringLiteral("INSERT INTO tags_pending (song_id) VALUES (?)"), {id});
      if (tagsPending_)
        tagsPending_();
    }
  } catch (const std::exception& error) {
    qCWarning(lcServerMedia).noquote() << "Song" << id << "keeps no album:" << error.what();
  }
  if (!song.loudnessLufs) {
    try {
      context_.db.run(QStringLiteral("INSERT INTO loudness_pending (song_id) VALUES (?)"), {id});
    } catch (const std::exception& error) {
      qCWarning(lcServerMedia).noquote() << "Song" << id << "will not be measured:" << error.what();
    }
  }
  return id;
}

Song SongStore::find(const QString& songId, const QString& viewerId) const
{
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT ") + songColumns() + QStringLiteral(" FROM songs s WHERE s.id = ?"),
                                  {viewerId, viewerId, songId});
  if (!row.next())
    throw NotFound(songNotFound);
  return songFromRow(row);
}

// Matches a search text by any part of the name or artist, taking the pattern twice. SQLite finds
// them through its trigram table (one LIKE per lookup: an OR of two would read the whole table),
// whose LIKE knows no escape character: texts with a wildcard in them are compared one song at a
// time.
QString SongStore::searchCondition(const QString& text) const
{
  const bool literal = !text.contains(u'%') && !text.contains(u'_') && !text.contains(u'\\');
  // Driven by the matches, so only they are read and sorted.
  if (context_.db.dialect() == Database::Dialect::sqlite && literal)
    return QStringLiteral("AND s.rowid IN (SELECT rowid FROM songs_search WHERE songs_search.song_name LIKE ? "
                          "UNION SELECT rowid FROM songs_search WHERE songs_search.artist LIKE ?) ");
  return QStringLiteral("AND (lower(s.song_name) LIKE lower(?) ESCAPE '\\' OR lower(s.artist) LIKE lower(?) ESCAPE '\\') ");
}

SongPage SongStore::page(const SongQuery& query) const
{
  // Each condition is in the statement only when it is asked for: PostgreSQL then plans each kind
  // of page once and keeps the plan, and an index serves whichever condition leads. The texts
  // come from this function alone; what the user typed is only ever a bound value. The number of
  // rows to read is the one number written into the text, one of three made here: with the limit
  // as a value, PostgreSQL cannot tell a page from the whole list and plans every request anew,
  // and a number per page size would let a client fill each connection with a hundred statements
  // of every kind.
  QVariantList values{query.viewerId, query.viewerId};
  QString conditions;
  if (!query.text.isEmpty()) {
    conditions += searchCondition(query.text);
    const QString pattern = containsPattern(query.text);
    values << pattern << pattern;
  }
  if (query.favoritesOnly) {
    conditions += QStringLiteral("AND EXISTS (SELECT 1 FROM favorites f WHERE f.song_id = s.id AND f.user_id = ?) ");
    values << query.viewerId;
  }
  if (query.after) {
    conditions += QStringLiteral("AND (s.created_at, s.id) < (?, ?) ");
    values << query.after->createdAt << query.after->id;
  }
  QString window = QStringLiteral("LIMIT %1").arg(rowsToRead(query.limit));
  if (query.offset > 0) {
    window += QStringLiteral(" OFFSET ?");
    values << query.offset;
  }
  QSqlQuery rows = context_.db.run(QStringLiteral("SELECT ") + songColumns() + QStringLiteral(" FROM songs s WHERE TRUE ") +
                                       conditions + QStringLiteral("ORDER BY s.created_at DESC, s.id DESC ") + window,
                                   values);
  SongPage page;
  page.songs.reserve(static_cast<std::size_t>(query.limit));
  while (rows.next()) {
    if (static_cast<int>(page.songs.size()) == query.limit) {
      const Song& last = page.songs.back();
      page.next = SongPosition{last.createdAt, last.id};
      break;
    }
    page.songs.push_back(songFromRow(rows));
  }
  return page;
}

QString SongStore::lyrics(const QString& songId) const
{
  const QVariant text = context_.db.scalar(QStringLiteral("SELECT COALESCE(lyrics, '') FROM songs WHERE id = ?"), {songId});
  if (!text.isValid())
    throw NotFound(songNotFound);
  return text.toString();
}

QString SongStore::ownerOf(const QString& songId) const
{
  const QVariant owner = context_.db.scalar(QStringLiteral("SELECT owner_id FROM songs WHERE id = ?"), {songId});
  if (!owner.isValid())
    throw NotFound(songNotFound);
  return owner.toString();
}

void SongStore::requireOwner(const QString& songId, const QString& userId) const
{
  if (ownerOf(songId) != userId)
    throw NotAllowed(QStringLiteral("Only the owner can change this song"));
}

void SongStore::setFavorite(const QString& userId, const QString& songId, bool favorite)
{
  ownerOf(songId);
  if (favorite)
    context_.db.run(QStringLiteral("INSERT INTO favorites (user_id, song_id) VALUES (?, ?) ON CONFLICT DO NOTHING"), {userId, songId});
  else
    context_.db.run(QStringLiteral("DELETE FROM favorites WHERE user_id = ? AND song_id = ?"), {userId, songId});
}

QString SongStore::share(const QString& songId) { return shareTokenFor(context_.db, QLatin1StringView("songs"), songId); }

void SongStore::unshare(const QString& songId) { endShare(context_.db, QLatin1StringView("songs"), songId); }

std::optional<Song> SongStore::findShared(const QString& shareToken) const
{
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT ") + songColumns() + QStringLiteral(" FROM songs s WHERE s.share_token = ?"),
                                  {QString(), QString(), shareToken});
  if (!row.next())
    return std::nullopt;
  return songFromRow(row);
}

void SongStore::update(const QString& songId, const SongChanges& changes)
{
  context_.db.transaction([&] {
    if (changes.name)
      context_.db.run(QStringLiteral("UPDATE songs SET song_name = ? WHERE id = ?"), {*changes.name, songId});
    if (changes.artist) {
      context_.db.run(QStringLiteral("UPDATE songs SET artist = ? WHERE id = ?"), {*changes.artist, songId});
      // A song without an album artist tag is listed under its artist.
      QSqlQuery row = context_.db.run(QStringLiteral("SELECT COALESCE(album, ''), album_artist, album_id FROM songs WHERE id = ?"),
                                      {songId});
      if (row.next() && row.value(1).isNull() && !row.value(2).isNull()) {
        const AlbumNames names = albumNamesOf({row.value(0).toString()}, *changes.artist);
        context_.db.run(QStringLiteral("UPDATE songs SET album_id = ?, artist_id = ? WHERE id = ?"),
                        {names.albumId, names.artistId, songId});
      }
    }
    if (changes.hexCode)
      context_.db.run(QStringLiteral("UPDATE songs SET hex_code = ? WHERE id = ?"), {changes.hexCode->toLower(), songId});
    if (changes.lyrics)
      context_.db.run(QStringLiteral("UPDATE songs SET lyrics = ? WHERE id = ?"), {*changes.lyrics, songId});
  });
}

void SongStore::remove(const QString& songId)
{
  QSqlQuery files = context_.db.run(QStringLiteral("SELECT audio_file, cover_file FROM songs WHERE id = ?"), {songId});
  if (!files.next())
    throw NotFound(songNotFound);
  const QStringList names{files.value(0).toString(), files.value(1).toString()};
  // Favourites and playlist entries go with it (foreign keys cascade).
  context_.db.run(QStringLiteral("DELETE FROM songs WHERE id = ?"), {songId});
  removeMediaFiles(context_, names);
}

QStringList SongStore::mediaFilesOf(const QString& ownerId) const
{
  QStringList files;
  QSqlQuery songs = context_.db.run(QStringLiteral("SELECT audio_file, cover_file FROM songs WHERE owner_id = ?"), {ownerId});
  while (songs.next())
    files << songs.value(0).toString() << songs.value(1).toString();
  return files;
}

void SongStore::addSharingMedia(const QString& ownerId, const QStringList& names, const QDateTime& before)
{
  QSqlQuery originals = context_.db.run(QStringLiteral("SELECT artist, hex_code, audio_file, cover_file, waveform, album, album_artist, "
                                                       "genre, year, duration_ms, album_id, artist_id FROM songs "
                                                       "WHERE owner_id = ?"),
                                        {ownerId});
  struct Original {
    QVariantList values;
  };
  std::vector<Original> sources;
  while (originals.next()) {
    Original original;
    for (int i = 0; i < 12; ++i)
      original.values << originals.value(i);
    sources.push_back(original);
  }
  if (sources.empty())
    return;
  context_.db.transaction([&] {
    for (qsizetype i = 1; i <= names.size(); ++i) {
      const Original& source = sources[static_cast<std::size_t>(i) % sources.size()];
      const QVariantList& v = source.values;
      // In the album of the song whose media it shares.
      context_.db.run(QStringLiteral("INSERT INTO songs (id, owner_id, song_name, artist, hex_code, created_at, audio_file, "
                                     "cover_file, waveform, album, album_artist, genre, year, duration_ms, album_id, artist_id) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {crypto::randomHex(16), ownerId, names[i - 1], v[0], v[1],
                       before.addSecs(-i).toUTC().toString(Qt::ISODateWithMs), v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                       v[9], v[10], v[11]});
    }
  });
}

qint64 SongStore::storedBytesOf(const QString& ownerId) const
{
  const QStringList files = mediaFilesOf(ownerId);
  qint64 bytes = 0;
  for (qsizetype i = 0; i + 1 < files.size(); i += 2) {
    bytes += QFileInfo(mediaPath(context_, MediaKind::Audio, files[i])).size();
    bytes += QFileInfo(mediaPath(context_, MediaKind::Cover, files[i + 1])).size();
  }
  return bytes;
}

std::optional<UnmeasuredSong> SongStore::nextUnmeasured() const
{
  QSqlQuery next = context_.db.run(QStringLiteral("SELECT p.song_id, s.audio_file FROM loudness_pending p "
                                                  "JOIN songs s ON s.id = p.song_id ORDER BY p.song_id LIMIT 1"));
  if (!next.next())
    return std::nullopt;
  return UnmeasuredSong{next.value(0).toString(), next.value(1).toString()};
}

void SongStore::recordLoudness(const QString& songId, std::optional<double> lufs, std::optional<double> peak)
{
  context_.db.run(QStringLiteral("UPDATE songs SET loudness_lufs = ?, sample_peak = ? WHERE id = ?"),
                  {storedNumber(lufs), storedNumber(peak), songId});
  context_.db.run(QStringLiteral("DELETE FROM loudness_pending WHERE song_id = ?"), {songId});
}

std::optional<UntaggedSong> SongStore::nextUntagged() const
{
  QSqlQuery next = context_.db.run(QStringLiteral("SELECT p.song_id, s.audio_file FROM tags_pending p "
                                                  "JOIN songs s ON s.id = p.song_id ORDER BY p.song_id LIMIT 1"));
  if (!next.next())
    return std::nullopt;
  return UntaggedSong{next.value(0).toString(), next.value(1).toString()};
}

void SongStore::writeTags(const QString& songId, const SongTags& tags, const QString& artist)
{
  const AlbumNames names = albumNamesOf(tags, artist);
  const auto textOrNull = [](const QString& text) { return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed()); };
  const auto numberOrNull = [](qint64 number) { return number > 0 ? QVariant(number) : QVariant(); };
  context_.db.run(QStringLiteral("UPDATE songs SET album = ?, album_artist = ?, track_number = ?, disc_number = ?, year = ?, "
                                 "genre = ?, duration_ms = ?, album_id = ?, artist_id = ? WHERE id = ?"),
                  {textOrNull(tags.album), textOrNull(tags.albumArtist), numberOrNull(tags.track), numberOrNull(tags.disc),
                   numberOrNull(tags.year), textOrNull(tags.genre), numberOrNull(tags.durationMs), names.albumId,
                   names.artistId, songId});
}

void SongStore::recordTags(const QString& songId, const SongTags& tags)
{
  context_.db.transaction([&] {
    const QVariant artist = context_.db.scalar(QStringLiteral("SELECT artist FROM songs WHERE id = ?"), {songId});
    if (artist.isValid())
      writeTags(songId, tags, artist.toString());
    context_.db.run(QStringLiteral("DELETE FROM tags_pending WHERE song_id = ?"), {songId});
  });
}

}  // namespace orvane::server
