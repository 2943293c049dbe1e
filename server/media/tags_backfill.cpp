/*
 * Walks the pending songs one at a time. start, on this object's thread, takes the next untagged
 * song and hands its file to one low-priority pool thread, which runs checkTags and queues record
 * back; record saves the tags and calls start again. The chain ends when no song is pending or a
 * database call throws. running_ is touched only on the object's thread, and it lets wake restart
 * a stopped chain without starting a second one.
 */
#include "tags_backfill.h"

#include "media_files.h"

#include "logging.h"

namespace orvane::server {

TagsBackfill::TagsBackfill(ServerContext& context, SongStore& songs, MediaCheckLimits mediaCheck)
    : context_(context), songs_(songs), mediaCheck_(std::move(mediaCheck))
{
  // Reading a header is quick; one at a time keeps a large library from taking the machine.
  worker_.setMaxThreadCount(1);
  worker_.setThreadPriority(QThread::LowestPriority);
}

// Waiting keeps a running task from outliving the object whose members it reads.
TagsBackfill::~TagsBackfill() { worker_.waitForDone(); }

void TagsBackfill::wake()
{
  QMetaObject::invokeMethod(this, [this] {
    if (!running_)
      start();
  }, Qt::QueuedConnection);
}

void TagsBackfill::start()
{
  // Cleared first, so every early return below leaves the chain stopped and wake can restart it.
  running_ = false;
  std::optional<UntaggedSong> next;
  try {
    next = songs_.nextUntagged();
  } catch (const std::exception& error) {
    qCWarning(lcServerMedia).noquote() << "Reading the songs' tags stopped:" << error.what();
    return;
  }
  if (!next)
    return;
  running_ = true;
  // A name that is not stored-shaped gives an empty path; the child then exits with its usage
  // error, and the song is recorded without tags.
  worker_.start([this, songId = next->id, path = mediaPath(context_, MediaKind::Audio, next->audioFile)] {
    SongTags tags;
    try {
      const TaggedAudio tagged = checkTags(mediaCheck_, path);
      tags = {tagged.tags.album, tagged.tags.albumArtist, tagged.tags.track, tagged.tags.disc,
              tagged.tags.year,  tagged.tags.genre,       tagged.durationMs};
    } catch (const std::exception&) {
      // Recorded without tags below: the song is in its artist's unknown album.
    }
    // Queued back so that record and the next start run on this object's thread, where running_
    // and the store are used.
    QMetaObject::invokeMethod(this, [this, songId, tags] { record(songId, tags); }, Qt::QueuedConnection);
  });
}

void TagsBackfill::record(const QString& songId, const SongTags& tags)
{
  try {
    songs_.recordTags(songId, tags);
  } catch (const std::exception& error) {
    qCWarning(lcServerMedia).noquote() << "Reading the songs' tags stopped:" << error.what();
    return;
  }
  start();
}

}  // namespace orvane::server
