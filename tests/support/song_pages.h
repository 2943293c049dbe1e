#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace orvane::testing {

// A page of the song list as the server sends it: each song by its id, with a name and an audio
// address made from the id.
inline QByteArray songPageJson(const QStringList& ids, const QString& cursor = {}, bool favourites = false)
{
  QJsonArray items;
  for (const QString& id : ids)
    items.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("song_name"), QStringLiteral("Song ") + id},
                             {QStringLiteral("song_url"), QStringLiteral("/media/audio/") + id + QStringLiteral(".ogg")},
                             {QStringLiteral("is_favorite"), favourites}});
  const QJsonValue next = cursor.isEmpty() ? QJsonValue() : QJsonValue(cursor);
  return QJsonDocument(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("next_cursor"), next}})
      .toJson(QJsonDocument::Compact);
}

}  // namespace orvane::testing
