#pragma once

#include <QtGlobal>

namespace orvane::server {

// What one upload may bring; the server's options set them.
struct UploadLimits {
  static constexpr qint64 mebibyte = 1024 * 1024;

  qint64 maxSongBytes = 200 * mebibyte;
  // Pieces are this size at most. Large enough that the per-request cost vanishes on a fast
  // link, small enough that a broken connection loses little.
  qint64 chunkBytes = 4 * mebibyte;
  qint64 maxCoverBytes = 10 * mebibyte;
  // A session that receives no piece for this long is dropped with its part file.
  qint64 idleSeconds = 24 * 60 * 60;
  // Upload sessions one account may have open at once.
  int unfinishedPerAccount = 5;
  // What one account's songs and open uploads may take of the disk; 0: no limit.
  qint64 quotaBytes = 0;
};

}  // namespace orvane::server
