#include "songs_api.h"

#include "song_json.h"

#include "accounts/accounts_api.h"
#include "http/body_reader.h"
#include "media/media_files.h"
#include "security/crypto.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlQuery>

namespace orvane::server {

namespace {

const QString songNotFound = QStringLiteral("Song not found");

// Rows asked for a page: one more than it holds tells whether another follows. Page sizes share a
// few such numbers; the rows past the page are dropped.
int rowsToRead(int pageSize)
{
  for (const int rows : {SongsApi::defaultPageSize + 1, 51, SongsApi::maxPageSize + 1}) {
    if (rows > pageSize)
      return rows;
  }
  return SongsApi::maxPageSize + 1;
}

// The cursor names the last song of a page: its creation time and id, opaque to clients.
QString encodeCursor(const QString& createdAt, const QString& id)
{
  return QString::fromLatin1((createdAt + u'\n' + id).toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::pair<QString, QString> decodeCursor(const QString& cursor)
{
  const auto decoded = QByteArray::fromBase64Encoding(cursor.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  const QStringList parts = QString::fromUtf8(*decoded).split(u'\n');
  if (!decoded || parts.size() != 2)
    throw HttpError(400, QStringLiteral("Invalid cursor"));
  return {parts[0], parts[1]};
}

// A LIKE pattern that matches text literally.
QString containsPattern(const QString& text)
{
  QString escaped = text;
  escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
  return u'%' + escaped + u'%';
}

QString escapeHtml(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

// Matches a search text by any part of the name or artist, taking the pattern twice. SQLite finds
// them through its trigram table (one LIKE per lookup: an OR of two would read the whole table),
// whose LIKE knows no escape character: texts with a wildcard in them are compared one song at a
// time.
QString SongsApi::searchCondition(const QString& text) const
{
  const bool literal = !text.contains(u'%') && !text.contains(u'_') && !text.contains(u'\\');
  // Driven by the matches, so only they are read and sorted.
  if (context_.db.dialect() == Database::Dialect::sqlite && literal)
    return QStringLiteral("AND s.rowid IN (SELECT rowid FROM songs_search WHERE songs_search.song_name LIKE ? "
                          "UNION SELECT rowid FROM songs_search WHERE songs_search.artist LIKE ?) ");
  return QStringLiteral("AND (lower(s.song_name) LIKE lower(?) ESCAPE '\\' OR lower(s.artist) LIKE lower(?) ESCAPE '\\') ");
}

void SongsApi::addRoutes(Router& router)
{
  router.add("GET", QStringLiteral("/song/list"), [this](Request& r) { return list(r); });
  router.add("GET", QStringLiteral("/song/{id}/lyrics"), [this](Request& r) { return lyrics(r); });
  router.add("PUT", QStringLiteral("/song/{id}/favorite"), [this](Request& r) { return setFavorite(r, true); });
  router.add("DELETE", QStringLiteral("/song/{id}/favorite"), [this](Request& r) { return setFavorite(r, false); });
  router.add("POST", QStringLiteral("/song/{id}/share"), [this](Request& r) { return share(r); });
  router.add("DELETE", QStringLiteral("/song/{id}/share"), [this](Request& r) { return unshare(r); });
  router.add("PATCH", QStringLiteral("/song/{id}"), [this](Request& r) { return update(r); });
  router.add("DELETE", QStringLiteral("/song/{id}"), [this](Request& r) { return remove(r); });
  router.add("GET", QStringLiteral("/s/{id}"), [this](Request& r) { return sharedPage(r); });
}

QString SongsApi::ownerOf(const QString& songId) const
{
  const QVariant owner = context_.db.scalar(QStringLiteral("SELECT owner_id FROM songs WHERE id = ?"), {songId});
  if (!owner.isValid())
    throw HttpError(404, songNotFound);
  return owner.toString();
}

void SongsApi::requireOwner(const QString& songId, const QString& userId) const
{
  if (ownerOf(songId) != userId)
    throw HttpError(403, QStringLiteral("Only the owner can change this song"));
}

QJsonObject SongsApi::songFor(const QString& songId, const QString& userId) const
{
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT ") + songColumns() + QStringLiteral(" FROM songs s WHERE s.id = ?"),
                                  {userId, userId, songId});
  if (!row.next())
    throw HttpError(404, songNotFound);
  return songObject(row);
}

Response SongsApi::list(Request& request)
{
  const QString userId = accounts_.requireUser(request);
  int limit = defaultPageSize;
  if (request.hasQuery(QStringLiteral("limit"))) {
    bool ok = false;
    limit = request.formValue(QStringLiteral("limit")).toInt(&ok);
    if (!ok || limit < 1 || limit > maxPageSize)
      throw HttpError(422, QStringLiteral("limit must be between 1 and 100"));
  }
  const QString text = request.formValue(QStringLiteral("q")).trimmed();
  const bool favoritesOnly = request.formValue(QStringLiteral("favorites")) == QStringLiteral("true");
  const QString cursor = request.formValue(QStringLiteral("cursor"));
  const auto [afterDate, afterId] = cursor.isEmpty() ? std::pair<QString, QString>() : decodeCursor(cursor);

  // Each condition is in the statement only when it is asked for: PostgreSQL then plans each kind
  // of page once and keeps the plan, and an index serves whichever condition leads. The texts
  // come from this function alone; what the user typed is only ever a bound value. The number of
  // rows to read is the one number written into the text, one of three made here: with the limit
  // as a value, PostgreSQL cannot tell a page from the whole list and plans every request anew,
  // and a number per page size would let a client fill each connection with a hundred statements
  // of every kind.
  QVariantList values{userId, userId};
  QString conditions;
  if (!text.isEmpty()) {
    conditions += searchCondition(text);
    const QString pattern = containsPattern(text);
    values << pattern << pattern;
  }
  if (favoritesOnly) {
    conditions += QStringLiteral("AND EXISTS (SELECT 1 FROM favorites f WHERE f.song_id = s.id AND f.user_id = ?) ");
    values << userId;
  }
  if (!afterDate.isNull()) {
    conditions += QStringLiteral("AND (s.created_at, s.id) < (?, ?) ");
    values << afterDate << afterId;
  }
  QSqlQuery rows = context_.db.run(QStringLiteral("SELECT ") + songColumns() + QStringLiteral(" FROM songs s WHERE TRUE ") +
                                       conditions + QStringLiteral("ORDER BY s.created_at DESC, s.id DESC LIMIT %1").arg(rowsToRead(limit)),
                                   values);
  QJsonArray items;
  QString lastDate;
  QString lastId;
  bool more = false;
  while (rows.next()) {
    if (items.size() == limit) {
      more = true;
      break;
    }
    items.append(songObject(rows));
    lastDate = rows.value(4).toString();
    lastId = rows.value(0).toString();
  }
  const QJsonValue next = more ? QJsonValue(encodeCursor(lastDate, lastId)) : QJsonValue();
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("next_cursor"), next}}));
}

Response SongsApi::lyrics(Request& request)
{
  accounts_.requireUser(request);
  const QString songId = request.pathArguments.value(0);
  ownerOf(songId);
  const QVariant text = context_.db.scalar(QStringLiteral("SELECT lyrics FROM songs WHERE id = ?"), {songId});
  const QJsonValue lyrics = text.isNull() || text.toString().isEmpty() ? QJsonValue() : QJsonValue(text.toString());
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("lyrics"), lyrics}}));
}

Response SongsApi::setFavorite(Request& request, bool favorite)
{
  const QString userId = accounts_.requireUser(request);
  const QString songId = request.pathArguments.value(0);
  ownerOf(songId);
  if (favorite)
    context_.db.run(QStringLiteral("INSERT INTO favorites (user_id, song_id) VALUES (?, ?) ON CONFLICT DO NOTHING"), {userId, songId});
  else
    context_.db.run(QStringLiteral("DELETE FROM favorites WHERE user_id = ? AND song_id = ?"), {userId, songId});
  return Response::noContent();
}

Response SongsApi::share(Request& request)
{
  const QString userId = accounts_.requireUser(request);
  const QString songId = request.pathArguments.value(0);
  requireOwner(songId, userId);
  QString token = context_.db.scalar(QStringLiteral("SELECT share_token FROM songs WHERE id = ?"), {songId}).toString();
  if (token.isEmpty()) {
    token = crypto::randomToken(16);
    context_.db.run(QStringLiteral("UPDATE songs SET share_token = ? WHERE id = ?"), {token, songId});
  }
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("url"), context_.publicUrl + QStringLiteral("/s/") + token}}));
}

Response SongsApi::unshare(Request& request)
{
  const QString userId = accounts_.requireUser(request);
  const QString songId = request.pathArguments.value(0);
  requireOwner(songId, userId);
  context_.db.run(QStringLiteral("UPDATE songs SET share_token = NULL WHERE id = ?"), {songId});
  return Response::noContent();
}

Response SongsApi::update(Request& request)
{
  const QString userId = accounts_.requireUser(request);
  const QString songId = request.pathArguments.value(0);
  requireOwner(songId, userId);
  const BodyReader body(request);
  const auto name = body.optionalText(QStringLiteral("song_name"));
  const auto artist = body.optionalText(QStringLiteral("artist"));
  const auto hexCode = body.optionalText(QStringLiteral("hex_code"));
  const auto lyrics = body.optionalText(QStringLiteral("lyrics"));
  if (name && name->trimmed().isEmpty())
    throw valueError(QStringLiteral("song_name"), QStringLiteral("must not be empty"));
  if (artist && artist->trimmed().isEmpty())
    throw valueError(QStringLiteral("artist"), QStringLiteral("must not be empty"));
  static const QRegularExpression colour(QStringLiteral("^[0-9a-fA-F]{6}$"));
  if (hexCode && !colour.match(*hexCode).hasMatch())
    throw valueError(QStringLiteral("hex_code"), QStringLiteral("Colour must be six hexadecimal digits"));

  context_.db.transaction([&] {
    if (name)
      context_.db.run(QStringLiteral("UPDATE songs SET song_name = ? WHERE id = ?"), {name->trimmed(), songId});
    if (artist)
      context_.db.run(QStringLiteral("UPDATE songs SET artist = ? WHERE id = ?"), {artist->trimmed(), songId});
    if (hexCode)
      context_.db.run(QStringLiteral("UPDATE songs SET hex_code = ? WHERE id = ?"), {hexCode->toLower(), songId});
    if (lyrics)
      context_.db.run(QStringLiteral("UPDATE songs SET lyrics = ? WHERE id = ?"), {*lyrics, songId});
  });
  return Response::json(200, QJsonDocument(songFor(songId, userId)));
}

Response SongsApi::remove(Request& request)
{
  const QString userId = accounts_.requireUser(request);
  const QString songId = request.pathArguments.value(0);
  requireOwner(songId, userId);
  QSqlQuery files = context_.db.run(QStringLiteral("SELECT audio_file, cover_file FROM songs WHERE id = ?"), {songId});
  files.next();
  const QStringList names{files.value(0).toString(), files.value(1).toString()};
  // Favourites and playlist entries go with it (foreign keys cascade).
  context_.db.run(QStringLiteral("DELETE FROM songs WHERE id = ?"), {songId});
  removeMediaFiles(context_, names);
  return Response::noContent();
}

Response SongsApi::sharedPage(Request& request)
{
  QSqlQuery row = context_.db.run(
      QStringLiteral("SELECT song_name, artist, audio_file, cover_file, hex_code FROM songs WHERE share_token = ?"),
      {request.pathArguments.value(0)});
  if (!row.next())
    return Response::html(404, QStringLiteral("<!doctype html><title>Not found</title><p>This link has ended.</p>"));
  const QString title = escapeHtml(row.value(0).toString());
  const QString artist = escapeHtml(row.value(1).toString());
  return Response::html(
      200, QStringLiteral("<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>%1 – Orvane Music</title>"
                          "<body style=\"background:#121212;color:#fff;font-family:sans-serif;text-align:center\">"
                          "<img src=\"%3\" alt=\"\" width=\"240\" style=\"border-radius:12px;margin-top:48px\">"
                          "<h1>%1</h1><p style=\"color:#%5\">%2</p><audio controls src=\"%4\"></audio></body></html>")
               .arg(title, artist, mediaUrlPath(MediaKind::Cover, row.value(3).toString()),
                    mediaUrlPath(MediaKind::Audio, row.value(2).toString()), escapeHtml(row.value(4).toString())));
}

}  // namespace orvane::server
