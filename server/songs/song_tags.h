#pragma once

#include "song.h"

#include <QString>

namespace orvane::server {

// The album name of songs without an album tag: one such album per album artist.
inline const QString unknownAlbum = QStringLiteral("[Unknown Album]");

// Albums are grouped by album artist and album name (without regard to case); their ids and their
// artists' ids are made from those names, so the same album keeps its id across servers.
QString albumIdOf(const QString& albumArtist, const QString& album);
QString artistIdOf(const QString& albumArtist);

// The album names and ids of a song with these tags and this artist.
struct AlbumNames {
  QString album;
  QString albumArtist;
  QString albumId;
  QString artistId;
};
AlbumNames albumNamesOf(const SongTags& tags, const QString& songArtist);

}  // namespace orvane::server
