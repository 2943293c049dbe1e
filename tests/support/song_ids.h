#pragma once

#include "features/songs/model/song_model.h"

#include <QStringList>

namespace orvane::testing {

// The ids of songs in their order: what most song list checks compare.
inline QStringList idsOf(const QList<SongModel>& songs)
{
  QStringList ids;
  for (const SongModel& song : songs)
    ids << song.id;
  return ids;
}

}  // namespace orvane::testing
