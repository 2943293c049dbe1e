/*
 * Reads one page of the song list: each item becomes a SongModel and the cursor an optional text.
 * Any malformed part throws ShapeError, and the page is rejected whole.
 */
#include "song_page.h"

#include "core/failure/errors.h"

#include <QJsonArray>

namespace orvane {

SongPage SongPage::fromMap(const QJsonObject& map)
{
  const QJsonValue items = map.value(QStringLiteral("items"));
  if (!items.isArray())
    throw ShapeError(QStringLiteral("Unexpected reply from the server: the page has no list of songs."));
  SongPage page;
  for (const QJsonValue item : items.toArray()) {
    if (!item.isObject())
      throw ShapeError(QStringLiteral("Unexpected reply from the server: a song is not an object."));
    page.items.append(SongModel::fromMap(item.toObject()));
  }
  // A null or missing cursor leaves nextCursor empty, which marks the last page.
  const QJsonValue cursor = map.value(QStringLiteral("next_cursor"));
  if (cursor.isString())
    page.nextCursor = cursor.toString();
  else if (!cursor.isNull() && !cursor.isUndefined())
    throw ShapeError(QStringLiteral("Unexpected reply from the server: the next cursor is not a text."));
  return page;
}

}  // namespace orvane
