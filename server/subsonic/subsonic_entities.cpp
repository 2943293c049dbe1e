/*
 * Builds the API's JSON for albums and artists, with albumAsFolderJson adding folder keys on top
 * of albumJson, and gives the name an artist is filed under. Optional fields are left out when
 * empty or not positive rather than sent blank.
 */
#include "subsonic_entities.h"

namespace orvane::server::subsonic {

namespace {

// An empty value leaves the key out of the object entirely.
void insertIfSet(QJsonObject& object, const QString& key, const QString& value)
{
  if (!value.isEmpty())
    object.insert(key, value);
}

}  // namespace

QJsonObject albumJson(const Album& album)
{
  // The album's id doubles as its cover-art id; duration is rounded to whole seconds by secondsOf,
  // so 90,499 ms gives 90 and 90,500 gives 91.
  QJsonObject json{{QStringLiteral("id"), album.id},
                   {QStringLiteral("name"), album.name},
                   {QStringLiteral("artist"), album.artist},
                   {QStringLiteral("artistId"), album.artistId},
                   {QStringLiteral("coverArt"), album.id},
                   {QStringLiteral("songCount"), album.songCount},
                   {QStringLiteral("duration"), secondsOf(album.durationMs)},
                   {QStringLiteral("created"), album.createdAt},
                   {QStringLiteral("playCount"), album.playCount}};
  // A year of 0 or less is left out.
  if (album.year > 0)
    json.insert(QStringLiteral("year"), album.year);
  insertIfSet(json, QStringLiteral("genre"), album.genre);
  insertIfSet(json, QStringLiteral("starred"), album.starredAt);
  insertIfSet(json, QStringLiteral("played"), album.lastPlayedAt);
  return json;
}

// The album name is repeated as "title" and "album", and its parent is the artist's id.
QJsonObject albumAsFolderJson(const Album& album)
{
  QJsonObject json = albumJson(album);
  json.insert(QStringLiteral("parent"), album.artistId);
  json.insert(QStringLiteral("isDir"), true);
  json.insert(QStringLiteral("title"), album.name);
  json.insert(QStringLiteral("album"), album.name);
  return json;
}

QJsonObject artistJson(const Artist& artist)
{
  QJsonObject json{{QStringLiteral("id"), artist.id},
                   {QStringLiteral("name"), artist.name},
                   {QStringLiteral("albumCount"), artist.albumCount},
                   {QStringLiteral("coverArt"), artist.id}};
  insertIfSet(json, QStringLiteral("starred"), artist.starredAt);
  return json;
}

QString sortName(const QString& name)
{
  // Only a case-insensitive "The " or "A " with something after it is dropped and the rest
  // trimmed: "the Who" gives "Who", but "The " alone is returned unchanged.
  for (const QLatin1StringView article : {QLatin1StringView("The "), QLatin1StringView("A ")}) {
    if (name.startsWith(article, Qt::CaseInsensitive) && name.size() > article.size())
      return name.mid(article.size()).trimmed();
  }
  return name;
}

}  // namespace orvane::server::subsonic
