// What other apps keep for the user: stars, plays, playlists and the play queue, in the same
// favourites and playlists the app shows.
#include "subsonic_api.h"

#include "subsonic_entities.h"

#include "storage/store_errors.h"

#include <QDateTime>
#include <QJsonArray>

namespace orvane::server::subsonic {

namespace {

// The limit passed to Params::values for a saved queue's song ids.
constexpr int largestQueue = 5000;
// Values of one parameter a call takes (ids, times, indexes): each is a write.
constexpr int largestIdList = 500;
// Most starred songs one reply lists.
constexpr int largestStarredSongs = 10'000;

// Trimmed first, then 1 to 100 characters: "  Mix  " is stored as "Mix", and a name of only spaces
// is refused.
QString playlistName(const QString& given)
{
  const QString name = given.trimmed();
  if (name.isEmpty() || name.size() > 100)
    throw Failure(genericError, QStringLiteral("A playlist's name must have 1 to 100 characters."));
  return name;
}

}  // namespace

// The same method stars and unstars, as starred says; explicit albumId and artistId values are
// joined by "id" values sorted by their prefix.
Response SubsonicApi::star(const Call& call, bool starred)
{
  const Params& params = call.params;
  QStringList songs;
  QStringList albums = params.values(QStringLiteral("albumId"), largestIdList);
  QStringList artists = params.values(QStringLiteral("artistId"), largestIdList);
  // Older apps send every kind as "id".
  for (const QString& id : params.values(QStringLiteral("id"), largestIdList)) {
    if (id.startsWith(QLatin1StringView("al-")))
      albums << id;
    else if (id.startsWith(QLatin1StringView("ar-")))
      artists << id;
    else
      songs << id;
  }
  // At least one id of any kind is needed.
  if (songs.isEmpty() && albums.isEmpty() && artists.isEmpty())
    throw Failure(missingParameter, QStringLiteral("Required parameter 'id', 'albumId' or 'artistId' is missing."));
  // All or nothing: an unknown id among them changes nothing.
  context_.db.transaction([&] {
    for (const QString& id : songs)
      stores_.songs.setFavorite(call.userId, id, starred);
    for (const QString& id : albums)
      stores_.library.starAlbum(call.userId, id, starred);
    for (const QString& id : artists)
      stores_.library.starArtist(call.userId, id, starred);
  });
  return okReply(params);
}

// byTags picks "starred2" with the tag form of albums, otherwise "starred" with the folder form;
// songs are the favourites only, from the start, up to largestStarredSongs.
Response SubsonicApi::starred(const Call& call, bool byTags)
{
  QJsonArray artists;
  for (const Artist& artist : stores_.library.starredArtists(call.userId))
    artists.append(artistJson(artist));
  QJsonArray albums;
  for (const Album& album : stores_.library.starredAlbums(call.userId))
    albums.append(byTags ? albumJson(album) : albumAsFolderJson(album));
  const std::vector<Song> songs = songWindow(call.userId, {}, true, 0, largestStarredSongs);
  return okReply(call.params, byTags ? QStringLiteral("starred2") : QStringLiteral("starred"),
                 QJsonObject{{QStringLiteral("artist"), artists}, {QStringLiteral("album"), albums},
                             {QStringLiteral("song"), songsJson(songs)}});
}

// At least one id is required even for a "now playing" notice.
Response SubsonicApi::scrobble(const Call& call)
{
  const Params& params = call.params;
  const QStringList ids = params.values(QStringLiteral("id"), largestIdList);
  if (ids.isEmpty())
    throw Failure(missingParameter, QStringLiteral("Required parameter 'id' is missing."));
  // "Now playing" notices are not plays.
  if (!params.flag(QStringLiteral("submission"), true))
    return okReply(params);
  // Times pair with ids by position, in milliseconds since the epoch: for ids a and b with one
  // time t, a is played at t (or now if t is later) and b at now; a missing, unparsable or
  // non-positive time also means now.
  const QStringList times = params.values(QStringLiteral("time"), largestIdList);
  const qint64 now = context_.now().toMSecsSinceEpoch();
  context_.db.transaction([&] {
    for (qsizetype i = 0; i < ids.size(); ++i) {
      bool ok = false;
      const qint64 given = i < times.size() ? times[i].toLongLong(&ok) : 0;
      // A time from the future (a phone's clock ahead) counts as now.
      const qint64 playedAt = ok && given > 0 ? std::min(given, now) : now;
      // Stored as UTC ISO text with milliseconds.
      stores_.library.recordPlay(call.userId, ids[i], QDateTime::fromMSecsSinceEpoch(playedAt, Qt::UTC).toString(Qt::ISODateWithMs));
    }
  });
  return okReply(params);
}

// Duration is summed from the songs and rounded to seconds; the first song's id serves as cover
// art, and with no songs none is sent. Every playlist is reported private, owned by the signed-in
// name.
QJsonObject SubsonicApi::playlistJson(const Playlist& playlist, const QString& username, const std::vector<Song>& songs) const
{
  qint64 durationMs = 0;
  for (const Song& song : songs)
    durationMs += song.album.durationMs;
  QJsonObject json{{QStringLiteral("id"), playlist.id},
                   {QStringLiteral("name"), playlist.name},
                   {QStringLiteral("owner"), username},
                   {QStringLiteral("public"), false},
                   {QStringLiteral("songCount"), playlist.songCount},
                   {QStringLiteral("duration"), secondsOf(durationMs)},
                   {QStringLiteral("created"), playlist.createdAt},
                   {QStringLiteral("changed"), playlist.createdAt}};
  if (!songs.empty())
    json.insert(QStringLiteral("coverArt"), songs.front().id);
  return json;
}

// A "username" is allowed only when it names the caller, compared ignoring case; any other name is
// refused with notAuthorised. Each playlist's songs are loaded to give its duration and cover.
Response SubsonicApi::playlists(const Call& call)
{
  const QString asked = call.params.value(QStringLiteral("username"));
  if (!asked.isEmpty() && asked.compare(call.username, Qt::CaseInsensitive) != 0)
    throw Failure(notAuthorised, QStringLiteral("Only your own playlists can be listed."));
  QJsonArray items;
  for (const Playlist& playlist : stores_.playlists.ownedBy(call.userId))
    items.append(playlistJson(playlist, call.username, stores_.playlists.songsOf(playlist.id, call.userId)));
  return okReply(call.params, QStringLiteral("playlists"), QJsonObject{{QStringLiteral("playlist"), items}});
}

// Ownership is checked before anything is read, so another user's playlist is refused rather than
// shown.
Response SubsonicApi::playlist(const Call& call)
{
  const QString id = call.params.required(QStringLiteral("id"));
  stores_.playlists.requireOwned(id, call.userId);
  const std::vector<Song> songs = stores_.playlists.songsOf(id, call.userId);
  QJsonObject json = playlistJson(stores_.playlists.find(id), call.username, songs);
  json.insert(QStringLiteral("entry"), songsJson(songs));
  return okReply(call.params, QStringLiteral("playlist"), json);
}

// Without playlistId a new playlist is made and "name" is required; with it the caller's playlist
// has its songs replaced and is renamed only if "name" is sent. The reply is read back after the
// transaction, from what was stored.
Response SubsonicApi::createPlaylist(const Call& call)
{
  const Params& params = call.params;
  QString id = params.value(QStringLiteral("playlistId"));
  const QStringList songIds = params.values(QStringLiteral("songId"), largestIdList);
  context_.db.transaction([&] {
    if (id.isEmpty()) {
      id = stores_.playlists.create(call.userId, playlistName(params.required(QStringLiteral("name"))));
    } else {
      // Given a playlist, its songs are replaced.
      stores_.playlists.requireOwned(id, call.userId);
      if (params.has(QStringLiteral("name")))
        stores_.playlists.rename(id, playlistName(params.value(QStringLiteral("name"))));
      // The old songs are removed one by one before the new ones are added in the order given.
      for (const Song& song : stores_.playlists.songsOf(id, call.userId))
        stores_.playlists.removeSong(id, song.id);
    }
    for (const QString& songId : songIds)
      stores_.playlists.addSong(id, songId);
  });
  const std::vector<Song> songs = stores_.playlists.songsOf(id, call.userId);
  QJsonObject json = playlistJson(stores_.playlists.find(id), call.username, songs);
  json.insert(QStringLiteral("entry"), songsJson(songs));
  return okReply(params, QStringLiteral("playlist"), json);
}

// Indexes are resolved against the list as it was, then removed by id: from [x, y, z], indexes 0
// and 2 remove x and z. An index that is not a number or is out of range throws inside the
// transaction.
Response SubsonicApi::updatePlaylist(const Call& call)
{
  const Params& params = call.params;
  const QString id = params.required(QStringLiteral("playlistId"));
  context_.db.transaction([&] {
    stores_.playlists.requireOwned(id, call.userId);
    if (params.has(QStringLiteral("name")))
      stores_.playlists.rename(id, playlistName(params.value(QStringLiteral("name"))));
    // Indexes name the songs as they were before this change.
    const std::vector<Song> before = stores_.playlists.songsOf(id, call.userId);
    QStringList removed;
    for (const QString& index : params.values(QStringLiteral("songIndexToRemove"), largestIdList)) {
      bool ok = false;
      const int position = index.toInt(&ok);
      if (!ok || position < 0 || position >= int(before.size()))
        throw Failure(notFound, QStringLiteral("The playlist has no song at index %1.").arg(index));
      removed << before[size_t(position)].id;
    }
    for (const QString& songId : removed)
      stores_.playlists.removeSong(id, songId);
    for (const QString& songId : params.values(QStringLiteral("songIdToAdd"), largestIdList))
      stores_.playlists.addSong(id, songId);
  });
  return okReply(params);
}

// Ownership is checked first, so only the caller's own playlist is removed.
Response SubsonicApi::deletePlaylist(const Call& call)
{
  const QString id = call.params.required(QStringLiteral("id"));
  stores_.playlists.requireOwned(id, call.userId);
  stores_.playlists.remove(id);
  return okReply(call.params);
}

// With no saved queue the reply is an empty ok. Songs found no longer are dropped, so the entries
// may be fewer than the saved ids; "current" is sent whenever one was saved.
Response SubsonicApi::playQueue(const Call& call)
{
  const std::optional<PlayQueue> queue = stores_.library.playQueue(call.userId);
  if (!queue)
    return okReply(call.params);
  std::vector<Song> songs;
  for (const QString& id : queue->songIds) {
    try {
      songs.push_back(stores_.songs.find(id, call.userId));
    } catch (const NotFound&) {
      // Deleted since: left out.
    }
  }
  QJsonObject json{{QStringLiteral("position"), queue->positionMs},
                   {QStringLiteral("username"), call.username},
                   {QStringLiteral("changed"), queue->changedAt},
                   {QStringLiteral("changedBy"), queue->changedBy},
                   {QStringLiteral("entry"), songsJson(songs)}};
  if (!queue->currentId.isEmpty())
    json.insert(QStringLiteral("current"), queue->currentId);
  return okReply(call.params, QStringLiteral("playQueue"), json);
}

// With no "id" the queue is saved empty. The current song, when given, must be among the ids; the
// position is read with default 0 and bounds 0 and half of qint64's maximum, and the client name
// "c" is cut to 100 characters.
Response SubsonicApi::savePlayQueue(const Call& call)
{
  const Params& params = call.params;
  PlayQueue queue;
  queue.songIds = params.values(QStringLiteral("id"), largestQueue);
  queue.currentId = params.value(QStringLiteral("current"));
  if (!queue.currentId.isEmpty() && !queue.songIds.contains(queue.currentId))
    throw Failure(genericError, QStringLiteral("The current song must be in the queue."));
  queue.positionMs = params.number(QStringLiteral("position"), 0, 0, std::numeric_limits<qint64>::max() / 2);
  queue.changedBy = params.value(QStringLiteral("c")).left(100);
  stores_.library.savePlayQueue(call.userId, queue);
  return okReply(params);
}

}  // namespace orvane::server::subsonic
