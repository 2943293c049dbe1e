/*
 * Builds each request of the server's songs interface (method, a path under "/song", query
 * parameters or a JSON body, and the caller's session token) and hands it to the ApiClient's
 * exchange together with a status code: 200 where a value comes back, 204 where none does. Where a
 * value comes back, a lambda reads it out of the reply's JSON object and throws ShapeError when
 * the expected field has the wrong type. Song ids reach the path only through songPath, so each id
 * stays a single path segment.
 */
#include "songs_repository.h"

#include "core/failure/errors.h"

#include <QUrl>

namespace orvane {

namespace {

// A server id as one path segment: an id can never reach another address ("../auth/account").
QString songPath(const QString& songId, const QString& suffix = {})
{
  // The id is percent-encoded, slashes included: for "a/b" and "/lyrics" the path is
  // "/song/a%2Fb/lyrics".
  return QStringLiteral("/song/") + QString::fromLatin1(QUrl::toPercentEncoding(songId)) + suffix;
}

// Every call below starts from here, so each request carries the token its caller passed in.
ApiRequest authorizedRequest(QByteArray method, QString path, const QString& token)
{
  ApiRequest request{std::move(method), std::move(path)};
  request.token = token;
  return request;
}

}  // namespace

QCoro::Task<Outcome<SongPage>> SongsRepository::getSongs(std::optional<QString> cursor, QString query, SongScope scope,
                                                         QString token)
{
  ApiRequest request = authorizedRequest("GET", QStringLiteral("/song/list"), token);
  // The page size is always sent: with pageSize 20 the server is asked for at most 20 songs.
  request.query.append({QStringLiteral("limit"), QString::number(pageSize)});
  // The text is trimmed first, so "  rock " is sent as "rock" and a query of only spaces sends no
  // "q" parameter at all.
  if (const QString text = query.trimmed(); !text.isEmpty())
    request.query.append({QStringLiteral("q"), text});
  if (scope == SongScope::favorites)
    request.query.append({QStringLiteral("favorites"), QStringLiteral("true")});
  // Without a cursor the server gives the first page; the cursor of a previous SongPage asks for
  // the page after it.
  if (cursor)
    request.query.append({QStringLiteral("cursor"), *cursor});
  return api_.exchange<SongPage>(std::move(request), 200, {},
                                 [](const ApiReply& reply) { return SongPage::fromMap(reply.jsonObject()); });
}

QCoro::Task<Outcome<std::optional<QString>>> SongsRepository::getLyrics(QString songId, QString token)
{
  return api_.exchange<std::optional<QString>>(
      authorizedRequest("GET", songPath(songId, QStringLiteral("/lyrics")), token), 200, {},
      [](const ApiReply& reply) -> std::optional<QString> {
        const QJsonValue lyrics = reply.jsonObject().value(QStringLiteral("lyrics"));
        // A "lyrics" field that is null or absent means the song has none; only a string counts as
        // lyrics, and anything else (a number, say) is a shape error.
        if (lyrics.isNull() || lyrics.isUndefined())
          return std::nullopt;
        if (!lyrics.isString())
          throw ShapeError(QStringLiteral("Unexpected reply from the server: the lyrics are not a text."));
        return lyrics.toString();
      });
}

QCoro::Task<Outcome<void>> SongsRepository::setFavorite(bool favorite, QString songId, QString token)
{
  // The same path serves both directions: true sends PUT to mark the song, false sends DELETE to
  // unmark it.
  return api_.exchange(authorizedRequest(favorite ? "PUT" : "DELETE", songPath(songId, QStringLiteral("/favorite")), token),
                       204, {});
}

QCoro::Task<Outcome<QString>> SongsRepository::shareSong(QString songId, QString token)
{
  return api_.exchange<QString>(authorizedRequest("POST", songPath(songId, QStringLiteral("/share")), token), 200, {},
                                [](const ApiReply& reply) {
                                  const QJsonValue url = reply.jsonObject().value(QStringLiteral("url"));
                                  // A missing "url" fails the same way as a non-string one, so
                                  // success always yields a link.
                                  if (!url.isString())
                                    throw ShapeError(QStringLiteral("Unexpected reply from the server: no link."));
                                  return url.toString();
                                });
}

QCoro::Task<Outcome<void>> SongsRepository::unshareSong(QString songId, QString token)
{
  return api_.exchange(authorizedRequest("DELETE", songPath(songId, QStringLiteral("/share")), token), 204, {});
}

QCoro::Task<Outcome<SongModel>> SongsRepository::updateSong(QString songId, QString token, SongChanges changes)
{
  ApiRequest request = authorizedRequest("PATCH", songPath(songId), token);
  // Only fields set in changes go into the body: changes with just an artist send {"artist": ...}
  // and leave the name, colour and lyrics on the server untouched.
  JsonFields body;
  if (changes.songName)
    body.append({QStringLiteral("song_name"), *changes.songName});
  if (changes.artist)
    body.append({QStringLiteral("artist"), *changes.artist});
  if (changes.hexCode)
    body.append({QStringLiteral("hex_code"), *changes.hexCode});
  if (changes.lyrics)
    body.append({QStringLiteral("lyrics"), *changes.lyrics});
  request.body = body;
  return api_.exchange<SongModel>(std::move(request), 200, {},
                                  [](const ApiReply& reply) { return SongModel::fromMap(reply.jsonObject()); });
}

QCoro::Task<Outcome<void>> SongsRepository::deleteSong(QString songId, QString token)
{
  return api_.exchange(authorizedRequest("DELETE", songPath(songId), token), 204, {});
}

}  // namespace orvane
