#include "songs_api.h"

#include "song_fields.h"
#include "song_json.h"

#include "http/body_reader.h"
#include "media/media_files.h"

#include <QJsonArray>

namespace orvane::server {

namespace {

// The cursor names the last song of a page: its creation time and id, opaque to clients.
QString encodeCursor(const SongPosition& position)
{
  return QString::fromLatin1((position.createdAt + u'\n' + position.id)
                                 .toUtf8()
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

SongPosition decodeCursor(const QString& cursor)
{
  const auto decoded = QByteArray::fromBase64Encoding(cursor.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  const QStringList parts = QString::fromUtf8(*decoded).split(u'\n');
  if (!decoded || parts.size() != 2)
    throw HttpError(400, QStringLiteral("Invalid cursor"));
  return {parts[0], parts[1]};
}

int pageSizeOf(const Request& request)
{
  if (!request.hasQuery(QStringLiteral("limit")))
    return SongStore::defaultPageSize;
  bool ok = false;
  const int limit = request.formValue(QStringLiteral("limit")).toInt(&ok);
  if (!ok || limit < 1 || limit > SongStore::maxPageSize)
    throw HttpError(422, QStringLiteral("limit must be between 1 and 100"));
  return limit;
}

SongChanges songChangesOf(const Request& request)
{
  const BodyReader body(request);
  SongChanges changes;
  // Read in the order of the form, so the first field at fault is the one reported.
  if (const auto name = body.optionalText(QStringLiteral("song_name")))
    changes.name = checkedSongText(QStringLiteral("song_name"), *name);
  if (const auto artist = body.optionalText(QStringLiteral("artist")))
    changes.artist = checkedSongText(QStringLiteral("artist"), *artist);
  if (const auto hexCode = body.optionalText(QStringLiteral("hex_code")))
    changes.hexCode = checkedHexCode(QStringLiteral("hex_code"), *hexCode);
  if (const auto lyrics = body.optionalText(QStringLiteral("lyrics")))
    changes.lyrics = checkedLyrics(QStringLiteral("lyrics"), *lyrics);
  return changes;
}

}  // namespace

void SongsApi::addRoutes(Router& router)
{
  router.add("GET", QStringLiteral("/song/list"), Access::signedIn, [this](Request& r) { return list(r); });
  router.add("GET", QStringLiteral("/song/{id}/lyrics"), Access::signedIn, [this](Request& r) { return lyrics(r); });
  router.add("PUT", QStringLiteral("/song/{id}/favorite"), Access::signedIn, [this](Request& r) { return setFavorite(r, true); });
  router.add("DELETE", QStringLiteral("/song/{id}/favorite"), Access::signedIn, [this](Request& r) { return setFavorite(r, false); });
  router.add("POST", QStringLiteral("/song/{id}/share"), Access::signedIn, [this](Request& r) { return share(r); });
  router.add("DELETE", QStringLiteral("/song/{id}/share"), Access::signedIn, [this](Request& r) { return unshare(r); });
  router.add("PATCH", QStringLiteral("/song/{id}"), Access::signedIn, [this](Request& r) { return update(r); });
  router.add("DELETE", QStringLiteral("/song/{id}"), Access::signedIn, [this](Request& r) { return remove(r); });
  router.add("GET", QStringLiteral("/s/{id}"), Access::anyone, [this](Request& r) { return sharedPage(r); });
}

Response SongsApi::list(Request& request)
{
  SongQuery query;
  query.viewerId = request.userId;
  query.limit = pageSizeOf(request);
  query.text = request.formValue(QStringLiteral("q")).trimmed();
  query.favoritesOnly = request.formValue(QStringLiteral("favorites")) == QStringLiteral("true");
  const QString cursor = request.formValue(QStringLiteral("cursor"));
  if (!cursor.isEmpty())
    query.after = decodeCursor(cursor);
  const SongPage page = songs_.page(query);
  const QJsonValue next = page.next ? QJsonValue(encodeCursor(*page.next)) : QJsonValue();
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("items"), songsJson(page.songs)},
                                                       {QStringLiteral("next_cursor"), next}}));
}

Response SongsApi::lyrics(Request& request)
{
  const QString text = songs_.lyrics(request.pathArguments.value(0));
  const QJsonValue lyrics = text.isEmpty() ? QJsonValue() : QJsonValue(text);
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("lyrics"), lyrics}}));
}

Response SongsApi::setFavorite(Request& request, bool favorite)
{
  songs_.setFavorite(request.userId, request.pathArguments.value(0), favorite);
  return Response::noContent();
}

Response SongsApi::share(Request& request)
{
  const QString songId = request.pathArguments.value(0);
  songs_.requireOwner(songId, request.userId);
  const QString token = songs_.share(songId);
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("url"), context_.publicUrl + QStringLiteral("/s/") + token}}));
}

Response SongsApi::unshare(Request& request)
{
  const QString songId = request.pathArguments.value(0);
  songs_.requireOwner(songId, request.userId);
  songs_.unshare(songId);
  return Response::noContent();
}

Response SongsApi::update(Request& request)
{
  const QString songId = request.pathArguments.value(0);
  songs_.requireOwner(songId, request.userId);
  songs_.update(songId, songChangesOf(request));
  return Response::json(200, QJsonDocument(songJson(songs_.find(songId, request.userId))));
}

Response SongsApi::remove(Request& request)
{
  const QString songId = request.pathArguments.value(0);
  songs_.requireOwner(songId, request.userId);
  songs_.remove(songId);
  return Response::noContent();
}

Response SongsApi::sharedPage(Request& request)
{
  const std::optional<Song> song = songs_.findShared(request.pathArguments.value(0));
  if (!song)
    return Response::html(404, QStringLiteral("<!doctype html><title>Not found</title><p>This link has ended.</p>"));
  const QString title = song->name.toHtmlEscaped();
  const QString artist = song->artist.toHtmlEscaped();
  const QString cover = mediaUrlPath(MediaKind::Cover, song->coverFile);
  const QString audio = mediaUrlPath(MediaKind::Audio, song->audioFile);
  // Chat apps show a preview from the Open Graph tags, which need absolute addresses.
  const QString preview =
      QStringLiteral("<meta property=\"og:type\" content=\"music.song\"><meta property=\"og:title\" content=\"%1\">"
                     "<meta property=\"og:description\" content=\"%2\"><meta property=\"og:image\" content=\"%3\">"
                     "<meta property=\"og:audio\" content=\"%4\"><meta name=\"twitter:card\" content=\"summary\">")
          .arg(title, artist, (context_.publicUrl + cover).toHtmlEscaped(), (context_.publicUrl + audio).toHtmlEscaped());
  return Response::html(
      200, QStringLiteral("<!doctype html><html lang=\"en\"><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">%6"
                          "<title>%1 – Orvane Music</title>"
                          "<body style=\"background:#121212;color:#fff;font-family:sans-serif;text-align:center\">"
                          "<img src=\"%3\" alt=\"\" width=\"240\" style=\"border-radius:12px;margin-top:48px;max-width:80vw\">"
                          "<h1>%1</h1><p style=\"color:#%5\">%2</p><audio controls src=\"%4\"></audio></body></html>")
               .arg(title, artist, cover, audio, song->hexCode.toHtmlEscaped(), preview));
}

}  // namespace orvane::server
