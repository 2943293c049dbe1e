/*
 * Registers each method name on the router under GET and POST, with and without a ".view" suffix.
 * Every handler goes through answer(), which signs the caller in from the request's parameters and
 * only then runs the method. answer() also turns the API's and the stores' refusals into the
 * protocol's error replies. Song entries are built from the song row plus the audio file on disk,
 * and search-like lists gather songs through the song store's own pages.
 */
#include "subsonic_api.h"

#include "subsonic_entities.h"

#include "media/media_files.h"
#include "storage/store_errors.h"

#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <iterator>

namespace orvane::server::subsonic {

void SubsonicApi::addRoutes(Router& router)
{
  // Wraps a member function as a Method callable bound to this object, so the registrations below
  // stay one line each.
  const auto method = [this](Response (SubsonicApi::*handler)(const Call&)) {
    return [this, handler](const Call& call) { return (this->*handler)(call); };
  };
  addMethod(router, QStringLiteral("ping"), method(&SubsonicApi::ping));
  addMethod(router, QStringLiteral("getLicense"), method(&SubsonicApi::license));
  addMethod(router, QStringLiteral("getUser"), method(&SubsonicApi::user));
  addMethod(router, QStringLiteral("getMusicFolders"), method(&SubsonicApi::musicFolders));
  // Both names share one handler, told apart only by the flag.
  addMethod(router, QStringLiteral("getArtists"), [this](const Call& call) { return artists(call, false); });
  addMethod(router, QStringLiteral("getIndexes"), [this](const Call& call) { return artists(call, true); });
  addMethod(router, QStringLiteral("getArtist"), method(&SubsonicApi::artist));
  addMethod(router, QStringLiteral("getAlbum"), method(&SubsonicApi::album));
  addMethod(router, QStringLiteral("getSong"), method(&SubsonicApi::song));
  addMethod(router, QStringLiteral("getMusicDirectory"), method(&SubsonicApi::musicDirectory));
  addMethod(router, QStringLiteral("getGenres"), method(&SubsonicApi::genres));
  // The same flag pattern pairs each method name with its older counterpart: album lists, searches
  // and starred lists.
  addMethod(router, QStringLiteral("getAlbumList2"), [this](const Call& call) { return albumList(call, true); });
  addMethod(router, QStringLiteral("getAlbumList"), [this](const Call& call) { return albumList(call, false); });
  addMethod(router, QStringLiteral("getRandomSongs"), method(&SubsonicApi::randomSongs));
  addMethod(router, QStringLiteral("getSongsByGenre"), method(&SubsonicApi::songsByGenre));
  addMethod(router, QStringLiteral("search3"), [this](const Call& call) { return search(call, true); });
  addMethod(router, QStringLiteral("search2"), [this](const Call& call) { return search(call, false); });
  addMethod(router, QStringLiteral("stream"), method(&SubsonicApi::stream));
  // A download is answered exactly as a stream.
  addMethod(router, QStringLiteral("download"), method(&SubsonicApi::stream));
  addMethod(router, QStringLiteral("getCoverArt"), method(&SubsonicApi::coverArt));
  addMethod(router, QStringLiteral("getLyricsBySongId"), method(&SubsonicApi::lyricsBySongId));
  addMethod(router, QStringLiteral("getLyrics"), method(&SubsonicApi::lyrics));
  addMethod(router, QStringLiteral("star"), [this](const Call& call) { return star(call, true); });
  addMethod(router, QStringLiteral("unstar"), [this](const Call& call) { return star(call, false); });
  addMethod(router, QStringLiteral("getStarred2"), [this](const Call& call) { return starred(call, true); });
  addMethod(router, QStringLiteral("getStarred"), [this](const Call& call) { return starred(call, false); });
  addMethod(router, QStringLiteral("scrobble"), method(&SubsonicApi::scrobble));
  addMethod(router, QStringLiteral("getPlaylists"), method(&SubsonicApi::playlists));
  addMethod(router, QStringLiteral("getPlaylist"), method(&SubsonicApi::playlist));
  addMethod(router, QStringLiteral("createPlaylist"), method(&SubsonicApi::createPlaylist));
  addMethod(router, QStringLiteral("updatePlaylist"), method(&SubsonicApi::updatePlaylist));
  addMethod(router, QStringLiteral("deletePlaylist"), method(&SubsonicApi::deletePlaylist));
  addMethod(router, QStringLiteral("getPlayQueue"), method(&SubsonicApi::playQueue));
  addMethod(router, QStringLiteral("savePlayQueue"), method(&SubsonicApi::savePlayQueue));

  // Asked before signing in, to learn what the server speaks.
  const Handler extensionsList = [this](Request& request) { return extensions({request, Params(request), {}, {}}); };
  // This method is served without sign-in: the call passes an empty user id and username.
  for (const QByteArray verb : {QByteArray("GET"), QByteArray("POST")}) {
    router.add(verb, QStringLiteral("/rest/getOpenSubsonicExtensions"), Access::anyone, extensionsList);
    router.add(verb, QStringLiteral("/rest/getOpenSubsonicExtensions.view"), Access::anyone, extensionsList);
    // Any other method: the API's own refusal, after the sign-in like every method.
    router.add(verb, QStringLiteral("/rest/{id}"), Access::anyone, [this](Request& request) {
      // Going through answer() means a caller with bad credentials gets the sign-in failure, not
      // the unknown-method one.
      return answer(request, [](const Call& call) -> Response {
        // pathArguments.value(0) is the {id} segment of the path; it is empty if the segment is
        // absent.
        throw Failure(notFound, QStringLiteral("This server does not offer the method %1.").arg(call.request.pathArguments.value(0)));
      });
    });
  }
}

void SubsonicApi::addMethod(Router& router, const QString& name, Method method)
{
  // The method is moved into one handler, which the four routes below then share as copies.
  const Handler handler = [this, method = std::move(method)](Request& request) { return answer(request, method); };
  for (const QByteArray verb : {QByteArray("GET"), QByteArray("POST")}) {
    router.add(verb, QStringLiteral("/rest/") + name, Access::anyone, handler);
    router.add(verb, QStringLiteral("/rest/") + name + QStringLiteral(".view"), Access::anyone, handler);
  }
}

Response SubsonicApi::answer(const Request& request, const Method& method)
{
  // Params is built outside the try so that every failure reply can still be shaped by the
  // request's own parameters.
  const Params params(request);
  try {
    const Authenticator::SignedIn caller = auth_.signIn(params, request.source);
    // Sign-in happens on every call before the method runs; a sign-in that fails throws past the
    // method entirely.
    return method({request, params, caller.userId, caller.username});
  } catch (const Failure& failure) {
    // Each kind of store error maps to one API code: NotFound to notFound, NotAllowed to
    // notAuthorised, and Conflict to genericError. Any other exception is not caught here and
    // leaves this function.
    return failureReply(params, failure.code(), failure.message());
  } catch (const NotFound& missing) {
    return failureReply(params, notFound, missing.message());
  } catch (const NotAllowed& refusal) {
    return failureReply(params, notAuthorised, refusal.message());
  } catch (const Conflict& conflict) {
    return failureReply(params, genericError, conflict.message());
  }
}

// Answering ok after answer() has signed the caller in is what lets a client check its
// credentials.
Response SubsonicApi::ping(const Call& call) { return okReply(call.params); }

Response SubsonicApi::license(const Call& call)
{
  return okReply(call.params, QStringLiteral("license"), QJsonObject{{QStringLiteral("valid"), true}});
}

Response SubsonicApi::extensions(const Call& call)
{
  // Advertises three extensions, each at version 1.
  QJsonArray built;
  for (const char* name : {"apiKeyAuthentication", "formPost", "songLyrics"})
    built.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("versions"), QJsonArray{1}}});
  return okReply(call.params, QStringLiteral("openSubsonicExtensions"), built);
}

Response SubsonicApi::user(const Call& call)
{
  const QString asked = call.params.value(QStringLiteral("username"));
  // The username parameter may be left out. It may also name the caller in any letter case, but
  // any other name is refused.
  if (!asked.isEmpty() && asked.compare(call.username, Qt::CaseInsensitive) != 0)
    throw Failure(notAuthorised, QStringLiteral("Only your own account can be looked at."));
  const Account account = stores_.accounts.find(call.userId);
  // The account's email is given as both username and email.
  QJsonObject user{{QStringLiteral("username"), account.email}, {QStringLiteral("email"), account.email},
                   {QStringLiteral("scrobblingEnabled"), true}, {QStringLiteral("folder"), QJsonArray{1}}};
  // Streaming, downloading and playlists are what everyone may do; nobody administers through here.
  for (const char* role : {"streamRole", "downloadRole", "playlistRole"})
    user.insert(QString::fromLatin1(role), true);
  for (const char* role : {"adminRole", "settingsRole", "uploadRole", "coverArtRole", "commentRole", "podcastRole",
                           "jukeboxRole", "shareRole", "videoConversionRole"})
    user.insert(QString::fromLatin1(role), false);
  return okReply(call.params, QStringLiteral("user"), user);
}

QJsonObject SubsonicApi::songJson(const Song& song) const
{
  // Size and suffix come from the file on disk. When the file is missing, QFileInfo reports a size
  // of 0, while the suffix is still taken from the name.
  const QFileInfo file(mediaPath(context_, MediaKind::Audio, song.audioFile));
  QJsonObject json{{QStringLiteral("id"), song.id},
                   {QStringLiteral("isDir"), false},
                   {QStringLiteral("title"), song.name},
                   {QStringLiteral("album"), song.album.album},
                   {QStringLiteral("artist"), song.artist},
                   {QStringLiteral("coverArt"), song.id},
                   {QStringLiteral("size"), file.size()},
                   {QStringLiteral("contentType"), QString::fromLatin1(contentTypeOf(song.audioFile))},
                   {QStringLiteral("suffix"), file.suffix()},
                   {QStringLiteral("duration"), secondsOf(song.album.durationMs)},
                   {QStringLiteral("created"), song.createdAt},
                   {QStringLiteral("type"), QStringLiteral("music")},
                   {QStringLiteral("mediaType"), QStringLiteral("song")},
                   {QStringLiteral("isVideo"), false}};
  // Parent, album and artist ids are sent only for songs that belong to an album; the artist id
  // here is the album's.
  if (!song.album.albumId.isEmpty()) {
    json.insert(QStringLiteral("parent"), song.album.albumId);
    json.insert(QStringLiteral("albumId"), song.album.albumId);
    json.insert(QStringLiteral("artistId"), song.album.artistId);
  }
  // Track, disc and year of 0 mean unknown and are left out rather than sent as 0.
  if (song.album.track > 0)
    json.insert(QStringLiteral("track"), song.album.track);
  if (song.album.disc > 0)
    json.insert(QStringLiteral("discNumber"), song.album.disc);
  if (song.album.year > 0)
    json.insert(QStringLiteral("year"), song.album.year);
  if (!song.album.genre.isEmpty())
    json.insert(QStringLiteral("genre"), song.album.genre);
  // The favourites carry no time; the song's own stands in.
  if (song.isFavorite)
    json.insert(QStringLiteral("starred"), song.createdAt);
  return json;
}

QJsonArray SubsonicApi::songsJson(const std::vector<Song>& songs) const
{
  QJsonArray items;
  for (const Song& song : songs)
    items.append(songJson(song));
  return items;
}

std::vector<Song> SubsonicApi::songWindow(const QString& viewerId, const QString& text, bool favoritesOnly, int offset,
                                          int count) const
{
  // Through the song list's own pages, so a search uses its index; the database skips the offset,
  // and later pages go on from the last song.
  SongQuery query;
  // The offset applies only to the first request; the cursor of each returned page carries the
  // later requests.
  query.viewerId = viewerId;
  query.text = text;
  query.favoritesOnly = favoritesOnly;
  query.offset = offset;
  std::vector<Song> window;
  // The loop stops when the window holds count songs or the store reports no further page. A count
  // of 0 or less returns an empty window without querying.
  while (int(window.size()) < count) {
    // Asks only for what is still missing, and never more than the store's largest page.
    query.limit = std::min(count - int(window.size()), SongStore::maxPageSize);
    SongPage page = stores_.songs.page(query);
    // The page's songs are moved, not copied, into the window.
    std::move(page.songs.begin(), page.songs.end(), std::back_inserter(window));
    if (!page.next)
      break;
    query.after = page.next;
    query.offset = 0;
  }
  return window;
}

}  // namespace orvane::server::subsonic
