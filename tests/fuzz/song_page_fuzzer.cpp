// Arbitrary JSON read as a page of songs, as one song and as a playlist with its songs: a bad
// reply must end in ShapeError, never in a crash, a hang or undefined behaviour.
#include "features/playlists/model/playlist_model.h"
#include "features/songs/model/song_page.h"

#include "core/failure/errors.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!document.isObject())
    return 0;
  try {
    for (const orvane::SongModel& song : orvane::SongPage::fromMap(document.object()).items)
      orvane::encodeJsonObject(song.toMap());
  } catch (const orvane::ShapeError&) {
  }
  try {
    orvane::encodeJsonObject(orvane::SongModel::fromMap(document.object()).toMap());
  } catch (const orvane::ShapeError&) {
  }
  try {
    const orvane::PlaylistDetail detail = orvane::PlaylistDetail::fromMap(document.object());
    (void)orvane::songCountText(detail.playlist.songCount);
  } catch (const orvane::ShapeError&) {
  }
  return 0;
}
