#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The fields of a song the user changed; an absent field was not changed.
struct SongChanges {
  std::optional<QString> songName;
  std::optional<QString> artist;
  std::optional<QString> hexCode;
  std::optional<QString> lyrics;
};

}  // namespace orvane
