#pragma once

#include "song_model.h"

#include <QList>

#include <optional>

namespace orvane {

// One page of the song list call.
struct SongPage {
  QList<SongModel> items;
  std::optional<QString> nextCursor;  // none: there are no further pages

  // Throws ShapeError when "items" is not a list of objects, a song breaks its reading rules, or
  // "next_cursor" is neither text nor null: the whole page is rejected.
  static SongPage fromMap(const QJsonObject& map);
};

}  // namespace orvane
