#pragma once

#include "media_check.h"
#include "server_context.h"
#include "songs/song_store.h"

#include <QObject>
#include <QThreadPool>

namespace orvane::server {

// Reads, one by one and away from the serving thread, the tags (album, album artist, track, disc,
// year, genre) and length of the songs stored before the server read them on upload (listed in
// tags_pending), in the media check's child process. A file that cannot be read leaves its song in
// its artist's unknown album and is not tried again.
class TagsBackfill final : public QObject {
public:
  TagsBackfill(ServerContext& context, SongStore& songs, MediaCheckLimits mediaCheck);
  ~TagsBackfill() override;

  // Starts with the first pending song; the next starts when one is done.
  void start();
  // Starts again if it has stopped (a song waits); safe from any thread.
  void wake();

private:
  void record(const QString& songId, const SongTags& tags);

  ServerContext& context_;
  SongStore& songs_;
  MediaCheckLimits mediaCheck_;
  QThreadPool worker_;
  bool running_ = false;  // on this object's thread
};

}  // namespace orvane::server
