/*
 * Decodes the server's playlist JSON into PlaylistModel and PlaylistDetail. Each field has its own
 * reader: an absent or null count or list becomes 0 or empty, while a present value of the wrong
 * type throws ShapeError out of fromMap, so no half-filled playlist is returned. Cover paths are
 * made absolute and keep the server's order. Detail songs are decoded one by one by SongModel, in
 * the playlist's order. songCountText formats a count for the screens.
 */
#include "playlist_model.h"

#include "core/constants/server_constats.h"
#include "core/failure/errors.h"
#include "core/network/json_reading.h"

#include <QJsonArray>

namespace orvane {

namespace {

QString playlistTextAt(const QJsonObject& map, const char* key) { return textAt(map, key, "playlist"); }

int songCountAt(const QJsonObject& map)
{
  const QJsonValue value = map.value(QStringLiteral("song_count"));
  if (value.isUndefined() || value.isNull())
    return 0;
  if (!value.isDouble())
    throw ShapeError(QStringLiteral("Unexpected playlist from the server: \"song_count\" is not a number."));
  // JSON numbers are doubles; the cast truncates toward zero, so 3.7 gives 3.
  return static_cast<int>(value.toDouble());
}

QStringList coversAt(const QJsonObject& map)
{
  const QJsonValue value = map.value(QStringLiteral("covers"));
  if (value.isUndefined() || value.isNull())
    return {};
  if (!value.isArray())
    throw ShapeError(QStringLiteral("Unexpected playlist from the server: \"covers\" is not a list."));
  QStringList covers;
  for (const QJsonValue cover : value.toArray()) {
    if (!cover.isString())
      throw ShapeError(QStringLiteral("Unexpected playlist from the server: a cover is not a text."));
    // Each path is turned into an absolute address; one non-text entry fails the whole list.
    covers << ServerConstats::absoluteUrl(cover.toString());
  }
  return covers;
}

}  // namespace

PlaylistModel PlaylistModel::fromMap(const QJsonObject& map)
{
  PlaylistModel playlist;
  playlist.id = playlistTextAt(map, "id");
  playlist.name = playlistTextAt(map, "name");
  playlist.songCount = songCountAt(map);
  playlist.covers = coversAt(map);
  playlist.isShared = flagAt(map, "is_shared");
  return playlist;
}

PlaylistDetail PlaylistDetail::fromMap(const QJsonObject& map)
{
  // The playlist part comes from the same object, so an absent "songs" key gives a detail with no
  // songs.
  PlaylistDetail detail{PlaylistModel::fromMap(map), {}};
  const QJsonValue songs = map.value(QStringLiteral("songs"));
  if (songs.isUndefined() || songs.isNull())
    return detail;
  if (!songs.isArray())
    throw ShapeError(QStringLiteral("Unexpected playlist from the server: \"songs\" is not a list."));
  for (const QJsonValue song : songs.toArray()) {
    if (!song.isObject())
      throw ShapeError(QStringLiteral("Unexpected playlist from the server: a song is not an object."));
    // Errors thrown by SongModel::fromMap pass out of this call unchanged.
    detail.songs.append(SongModel::fromMap(song.toObject()));
  }
  return detail;
}

QString songCountText(int count)
{
  // Only exactly 1 is singular: 0 gives "0 songs", 12 gives "12 songs".
  return count == 1 ? QStringLiteral("1 song") : QString::number(count) + QStringLiteral(" songs");
}

}  // namespace orvane
