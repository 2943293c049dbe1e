/*
 * Sends the server's playlist operations. Each one builds a request from a method, a path under
 * "/playlists" and the caller's token, then hands it to the ApiClient with the one status code
 * that counts as success and, where the reply carries data, a decoder. Decoders throw ShapeError
 * on shapes they do not expect, and exchange receives that throw. Ids are percent-encoded so each
 * one stays a single path segment.
 */
#include "playlists_repository.h"

#include "core/failure/errors.h"

#include <QJsonArray>
#include <QUrl>

namespace orvane {

namespace {

// Everything but unreserved characters is escaped, so "a b/c" becomes "a%20b%2Fc", and a slash in
// an id cannot split the path.
QString segment(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// "/playlists", then the playlist's id as one segment, then the rest.
ApiRequest playlistRequest(QByteArray method, const QString& token, const QString& playlistId = {}, const QString& suffix = {})
{
  QString path = QStringLiteral("/playlists");
  // Only a null id, the default, leaves the segment out; an empty but non-null id still adds a
  // "/". For "p1" with "/songs/s9" the path is "/playlists/p1/songs/s9".
  if (!playlistId.isNull())
    path += u'/' + segment(playlistId);
  ApiRequest request{std::move(method), path + suffix};
  request.token = token;
  return request;
}

PlaylistModel playlistOf(const ApiReply& reply) { return PlaylistModel::fromMap(reply.jsonObject()); }

}  // namespace

QCoro::Task<Outcome<QList<PlaylistModel>>> PlaylistsRepository::list(QString token)
{
  // Success is 200 with an object whose "items" is an array of playlist objects; one bad item
  // fails the whole list.
  return api_.exchange<QList<PlaylistModel>>(playlistRequest("GET", token), 200, {}, [](const ApiReply& reply) {
    const QJsonValue items = reply.jsonObject().value(QStringLiteral("items"));
    if (!items.isArray())
      throw ShapeError(QStringLiteral("Unexpected reply from the server: no list of playlists."));
    QList<PlaylistModel> playlists;
    for (const QJsonValue item : items.toArray()) {
      if (!item.isObject())
        throw ShapeError(QStringLiteral("Unexpected reply from the server: a playlist is not an object."));
      playlists.append(PlaylistModel::fromMap(item.toObject()));
    }
    return playlists;
  });
}

QCoro::Task<Outcome<PlaylistDetail>> PlaylistsRepository::get(QString token, QString playlistId)
{
  return api_.exchange<PlaylistDetail>(playlistRequest("GET", token, playlistId), 200, {},
                                       [](const ApiReply& reply) { return PlaylistDetail::fromMap(reply.jsonObject()); });
}

QCoro::Task<Outcome<PlaylistModel>> PlaylistsRepository::create(QString token, QString name)
{
  ApiRequest request = playlistRequest("POST", token);
  request.body = JsonFields{{QStringLiteral("name"), name}};
  // Creation counts as done only on 201, and the reply is decoded as the new playlist.
  return api_.exchange<PlaylistModel>(std::move(request), 201, {}, playlistOf);
}

QCoro::Task<Outcome<PlaylistModel>> PlaylistsRepository::rename(QString token, QString playlistId, QString name)
{
  ApiRequest request = playlistRequest("PATCH", token, playlistId);
  request.body = JsonFields{{QStringLiteral("name"), name}};
  return api_.exchange<PlaylistModel>(std::move(request), 200, {}, playlistOf);
}

QCoro::Task<Outcome<void>> PlaylistsRepository::remove(QString token, QString playlistId)
{
  // Calls that return nothing expect 204 and pass no decoder.
  return api_.exchange(playlistRequest("DELETE", token, playlistId), 204, {});
}

QCoro::Task<Outcome<void>> PlaylistsRepository::addSong(QString token, QString playlistId, QString songId)
{
  // The song id is encoded as its own segment too.
  return api_.exchange(playlistRequest("PUT", token, playlistId, QStringLiteral("/songs/") + segment(songId)), 204, {});
}

QCoro::Task<Outcome<void>> PlaylistsRepository::removeSong(QString token, QString playlistId, QString songId)
{
  return api_.exchange(playlistRequest("DELETE", token, playlistId, QStringLiteral("/songs/") + segment(songId)), 204, {});
}

QCoro::Task<Outcome<QString>> PlaylistsRepository::share(QString token, QString playlistId)
{
  return api_.exchange<QString>(playlistRequest("POST", token, playlistId, QStringLiteral("/share")), 200, {},
                                [](const ApiReply& reply) {
                                  const QJsonValue url = reply.jsonObject().value(QStringLiteral("url"));
                                  // The link comes from the reply's "url" key; anything but text
                                  // is a shape error.
                                  if (!url.isString())
                                    throw ShapeError(QStringLiteral("Unexpected reply from the server: no link."));
                                  return url.toString();
                                });
}

QCoro::Task<Outcome<void>> PlaylistsRepository::unshare(QString token, QString playlistId)
{
  // Same path as share, with DELETE instead of POST.
  return api_.exchange(playlistRequest("DELETE", token, playlistId, QStringLiteral("/share")), 204, {});
}

}  // namespace orvane
