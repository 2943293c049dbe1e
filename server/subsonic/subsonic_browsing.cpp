// The library as other apps browse it: artists, albums, songs, genres, lists and searches.
#include "subsonic_api.h"

#include "subsonic_entities.h"

#include "storage/store_errors.h"

#include <QJsonArray>

#include <limits>
#include <map>

namespace orvane::server::subsonic {

namespace {

// The upper bound passed to Params::number for every size and count the browsing methods read.
constexpr int largestList = 500;
// The database still steps over the rows before an offset; none is taken past this, far beyond the
// libraries a server holds, so no request makes it step over more.
constexpr int largestOffset = 1'000'000;
// Sent as "ignoredArticles"; it names the same two articles sortName drops when filing artists.
const QString ignoredArticles = QStringLiteral("The A");
// The one folder musicFolders reports, given as the parent of every artist directory.
const QString musicFolderId = QStringLiteral("1");

// Reads an offset with default 0 and no upper bound from Params::number, then refuses anything
// above largestOffset itself with a message naming the parameter: 1000000 is taken, 1000001 fails.
// The check comes before the narrowing to int, so the cast cannot overflow.
int listOffset(const Params& params, const QString& name)
{
  const qint64 offset = params.number(name, 0, 0, std::numeric_limits<qint64>::max());
  if (offset > largestOffset)
    throw Failure(genericError, QStringLiteral("Parameter '%1' must be at most %2.").arg(name).arg(largestOffset));
  return int(offset);
}

// Artists filed under the first letter of their name, without a leading article; "#" for others.
QJsonArray indexOf(const std::vector<Artist>& artists)
{
  // std::map keeps its keys sorted, so the index comes out with "#" first (it sorts before
  // letters) and then the letters in order.
  std::map<QString, QJsonArray> byLetter;
  for (const Artist& artist : artists) {
    const QString name = sortName(artist.name);
    // "The Beatles" files under "B" and "2Pac" under "#"; a name left empty after sortName also
    // goes to "#".
    const QChar first = name.isEmpty() ? QChar(u'#') : name.at(0).toUpper();
    byLetter[first.isLetter() ? QString(first) : QStringLiteral("#")].append(artistJson(artist));
  }
  QJsonArray index;
  for (const auto& [letter, filed] : byLetter)
    index.append(QJsonObject{{QStringLiteral("name"), letter}, {QStringLiteral("artist"), filed}});
  return index;
}

// asFolders picks the folder form for the folder-based methods and the tag form otherwise.
QJsonArray albumsJson(const std::vector<Album>& albums, bool asFolders)
{
  QJsonArray items;
  for (const Album& album : albums)
    items.append(asFolders ? albumAsFolderJson(album) : albumJson(album));
  return items;
}

// Maps the 'type' parameter to a store order; the table is built once, and an unknown type throws
// genericError naming it.
AlbumQuery::Order albumOrder(const QString& type)
{
  using Order = AlbumQuery::Order;
  static const QHash<QString, Order> orders{
      {QStringLiteral("newest"), Order::newest},           {QStringLiteral("alphabeticalByName"), Order::byName},
      {QStringLiteral("alphabeticalByArtist"), Order::byArtist}, {QStringLiteral("random"), Order::random},
      {QStringLiteral("starred"), Order::starred},         {QStringLiteral("recent"), Order::recent},
      {QStringLiteral("frequent"), Order::frequent},       {QStringLiteral("byYear"), Order::byYear},
      {QStringLiteral("byGenre"), Order::byGenre}};
  const auto found = orders.constFind(type);
  if (found == orders.cend())
    throw Failure(genericError, QStringLiteral("Unknown list type '%1'.").arg(type));
  return *found;
}

// Apps ask for "everything" with an empty query or a pair of quotes.
QString searchText(const Params& params)
{
  // Trimmed; a lone pair of quotes or "*" is cleared, so each of them searches everything like an
  // empty query.
  QString text = params.value(QStringLiteral("query")).trimmed();
  if (text == QLatin1StringView("\"\"") || text == QLatin1StringView("*"))
    text.clear();
  return text;
}

}  // namespace

// The library is presented as one fixed folder; its id is sent as a number here.
Response SubsonicApi::musicFolders(const Call& call)
{
  const QJsonObject folder{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Music")}};
  return okReply(call.params, QStringLiteral("musicFolders"), QJsonObject{{QStringLiteral("musicFolder"), QJsonArray{folder}}});
}

// indexes picks the "indexes" element and adds lastModified 0; otherwise the same index is sent as
// "artists".
Response SubsonicApi::artists(const Call& call, bool indexes)
{
  QJsonObject listed{{QStringLiteral("ignoredArticles"), ignoredArticles},
                     {QStringLiteral("index"), indexOf(stores_.library.artists(call.userId))}};
  if (indexes)
    listed.insert(QStringLiteral("lastModified"), 0);
  return okReply(call.params, indexes ? QStringLiteral("indexes") : QStringLiteral("artists"), listed);
}

// The artist is looked up first, so an unknown id fails before any albums are listed.
Response SubsonicApi::artist(const Call& call)
{
  const QString id = call.params.required(QStringLiteral("id"));
  QJsonObject json = artistJson(stores_.library.artist(call.userId, id));
  AlbumQuery query;
  query.viewerId = call.userId;
  query.artistId = id;
  query.order = AlbumQuery::Order::byName;
  // Up to 10,000 of the artist's albums, by name, in one reply.
  query.size = 10'000;
  json.insert(QStringLiteral("album"), albumsJson(stores_.library.albums(query), false));
  return okReply(call.params, QStringLiteral("artist"), json);
}

Response SubsonicApi::album(const Call& call)
{
  const QString id = call.params.required(QStringLiteral("id"));
  QJsonObject json = albumJson(stores_.library.album(call.userId, id));
  json.insert(QStringLiteral("song"), songsJson(stores_.library.songsOfAlbum(call.userId, id)));
  return okReply(call.params, QStringLiteral("album"), json);
}

Response SubsonicApi::song(const Call& call)
{
  // The song is looked up for the caller, so what comes back reflects that user's view of it.
  return okReply(call.params, QStringLiteral("song"), songJson(stores_.songs.find(call.params.required(QStringLiteral("id")), call.userId)));
}

// An id tells its kind by prefix: "al-" lists an album's songs, "ar-" lists an artist's albums as
// folders under the music folder, and anything else, the folder id "1" included, is not found.
Response SubsonicApi::musicDirectory(const Call& call)
{
  const QString id = call.params.required(QStringLiteral("id"));
  if (id.startsWith(QLatin1StringView("al-"))) {
    const Album album = stores_.library.album(call.userId, id);
    return okReply(call.params, QStringLiteral("directory"),
                   QJsonObject{{QStringLiteral("id"), album.id}, {QStringLiteral("name"), album.name},
                               {QStringLiteral("parent"), album.artistId},
                               {QStringLiteral("child"), songsJson(stores_.library.songsOfAlbum(call.userId, id))}});
  }
  if (id.startsWith(QLatin1StringView("ar-"))) {
    const Artist artist = stores_.library.artist(call.userId, id);
    AlbumQuery query;
    query.viewerId = call.userId;
    query.artistId = id;
    query.order = AlbumQuery::Order::byName;
    query.size = 10'000;
    return okReply(call.params, QStringLiteral("directory"),
                   QJsonObject{{QStringLiteral("id"), artist.id}, {QStringLiteral("name"), artist.name},
                               {QStringLiteral("parent"), musicFolderId},
                               {QStringLiteral("child"), albumsJson(stores_.library.albums(query), true)}});
  }
  throw NotFound(QStringLiteral("Directory not found"));
}

Response SubsonicApi::genres(const Call& call)
{
  QJsonArray items;
  for (const Genre& genre : stores_.library.genres())
    items.append(QJsonObject{{QStringLiteral("value"), genre.name}, {QStringLiteral("songCount"), genre.songCount},
                             {QStringLiteral("albumCount"), genre.albumCount}});
  return okReply(call.params, QStringLiteral("genres"), QJsonObject{{QStringLiteral("genre"), items}});
}

// byTags picks "albumList2" with the tag form of albums; otherwise "albumList" with the folder
// form. size defaults to 10 and is bounded by 0 and largestList.
Response SubsonicApi::albumList(const Call& call, bool byTags)
{
  const Params& params = call.params;
  AlbumQuery query;
  query.viewerId = call.userId;
  query.order = albumOrder(params.required(QStringLiteral("type")));
  query.size = int(params.number(QStringLiteral("size"), 10, 0, largestList));
  query.offset = listOffset(params, QStringLiteral("offset"));
  // The byYear order needs both years; if either parameter is absent the call fails with
  // missingParameter.
  if (query.order == AlbumQuery::Order::byYear) {
    query.fromYear = int(params.number(QStringLiteral("fromYear"), -1, 0, 9999));
    query.toYear = int(params.number(QStringLiteral("toYear"), -1, 0, 9999));
    if (!params.has(QStringLiteral("fromYear")) || !params.has(QStringLiteral("toYear")))
      throw Failure(missingParameter, QStringLiteral("Required parameters 'fromYear' and 'toYear' are missing."));
  }
  // The byGenre order needs a genre; other orders ignore it.
  if (query.order == AlbumQuery::Order::byGenre)
    query.genre = params.required(QStringLiteral("genre"));
  return okReply(params, byTags ? QStringLiteral("albumList2") : QStringLiteral("albumList"),
                 QJsonObject{{QStringLiteral("album"), albumsJson(stores_.library.albums(query), !byTags)}});
}

// size defaults to 10; an absent genre reaches the store as an empty string and absent years as 0.
Response SubsonicApi::randomSongs(const Call& call)
{
  const Params& params = call.params;
  const std::vector<Song> songs = stores_.library.randomSongs(
      call.userId, int(params.number(QStringLiteral("size"), 10, 0, largestList)), params.value(QStringLiteral("genre")),
      int(params.number(QStringLiteral("fromYear"), 0, 0, 9999)), int(params.number(QStringLiteral("toYear"), 0, 0, 9999)));
  return okReply(params, QStringLiteral("randomSongs"), QJsonObject{{QStringLiteral("song"), songsJson(songs)}});
}

// The genre is required; count defaults to 10 and the offset goes through listOffset.
Response SubsonicApi::songsByGenre(const Call& call)
{
  const Params& params = call.params;
  const std::vector<Song> songs = stores_.library.songsByGenre(
      call.userId, params.required(QStringLiteral("genre")), int(params.number(QStringLiteral("count"), 10, 0, largestList)),
      listOffset(params, QStringLiteral("offset")));
  return okReply(params, QStringLiteral("songsByGenre"), QJsonObject{{QStringLiteral("song"), songsJson(songs)}});
}

// Each kind has its own count (default 20, up to largestList) and offset, so apps page artists,
// albums and songs separately. byTags picks "searchResult3" with the tag form of albums, otherwise
// "searchResult2" with folders.
Response SubsonicApi::search(const Call& call, bool byTags)
{
  const Params& params = call.params;
  const QString text = searchText(params);
  const auto count = [&](const char* name) { return int(params.number(QLatin1StringView(name), 20, 0, largestList)); };
  const auto offset = [&](const char* name) { return listOffset(params, QLatin1StringView(name)); };

  QJsonArray artists;
  for (const Artist& artist : stores_.library.artists(call.userId, text, offset("artistOffset"), count("artistCount")))
    artists.append(artistJson(artist));

  AlbumQuery albums;
  albums.viewerId = call.userId;
  albums.order = AlbumQuery::Order::byName;
  albums.text = text;
  albums.size = count("albumCount");
  albums.offset = offset("albumOffset");

  // Songs come through songWindow in the library's order, matching the text, not limited to
  // favourites.
  const std::vector<Song> songs = songWindow(call.userId, text, false, offset("songOffset"), count("songCount"));
  return okReply(params, byTags ? QStringLiteral("searchResult3") : QStringLiteral("searchResult2"),
                 QJsonObject{{QStringLiteral("artist"), artists},
                             {QStringLiteral("album"), albumsJson(stores_.library.albums(albums), !byTags)},
                             {QStringLiteral("song"), songsJson(songs)}});
}

}  // namespace orvane::server::subsonic
