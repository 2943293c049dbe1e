#pragma once

#include "library_store.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvane::server::subsonic {

// The API's forms of albums and artists (its "AlbumID3" and "ArtistID3"; an album as a folder of
// its artist for the folder-based methods).
QJsonObject albumJson(const Album& album);
QJsonObject albumAsFolderJson(const Album& album);
QJsonObject artistJson(const Artist& artist);
// Seconds, as the API counts lengths.
inline qint64 secondsOf(qint64 milliseconds) { return (milliseconds + 500) / 1000; }
// The name an artist is filed under: without a leading "The " or "A ".
QString sortName(const QString& name);

}  // namespace orvane::server::subsonic
