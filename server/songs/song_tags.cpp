#include "song_tags.h"

#include <QCryptographicHash>

namespace orvane::server {

namespace {

QString hashedId(const char* prefix, const QString& key)
{
  const QByteArray hash = QCryptographicHash::hash(key.toCaseFolded().toUtf8(), QCryptographicHash::Sha256);
  return QString::fromLatin1(prefix) + QString::fromLatin1(hash.left(12).toHex());
}

}  // namespace

QString albumIdOf(const QString& albumArtist, const QString& album)
{
  return hashedId("al-", albumArtist.trimmed() + u'\n' + album.trimmed());
}

QString artistIdOf(const QString& albumArtist) { return hashedId("ar-", albumArtist.trimmed()); }

AlbumNames albumNamesOf(const SongTags& tags, const QString& songArtist)
{
  AlbumNames names;
  names.album = tags.album.trimmed().isEmpty() ? unknownAlbum : tags.album.trimmed();
  names.albumArtist = tags.albumArtist.trimmed().isEmpty() ? songArtist.trimmed() : tags.albumArtist.trimmed();
  names.albumId = albumIdOf(names.albumArtist, names.album);
  names.artistId = artistIdOf(names.albumArtist);
  return names;
}

}  // namespace orvane::server
