#pragma once

#include "song.h"

#include "server_context.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvane::server {

// Where a page of songs ended: the last song's creation time and id.
struct SongPosition {
  QString createdAt;
  QString id;
};

// One page of the song list, newest first.
struct SongQuery {
  QString viewerId;
  QString text;  // by any part of the name or artist; empty: every song
  bool favoritesOnly = false;
  std::optional<SongPosition> after;
  int offset = 0;  // songs skipped before the page, for lists paged by number rather than by `after`
  int limit = 20;
};

struct SongPage {
  std::vector<Song> songs;
  std::optional<SongPosition> next;  // set when more songs follow
};

// A song that has no loudness measurement yet.
struct UnmeasuredSong {
  QString id;
  QString audioFile;
};

// A song whose tags have not been read yet.
struct UntaggedSong {
  QString id;
  QString audioFile;
};

// Every statement about songs and favourites. Refusals are store errors: NotFound for a song that
// does not exist, NotAllowed for a change by someone other than its owner.
class SongStore {
public:
  static constexpr int defaultPageSize = 20;
  static constexpr int maxPageSize = 100;

  explicit SongStore(ServerContext& context) : context_(context) {}

  // Stores the media files and the song's row; returns the new song's id. Files are removed again
  // when the row cannot be written.
  QString create(const NewSong& song);
  Song find(const QString& songId, const QString& viewerId) const;
  // limit is 1 to maxPageSize.
  SongPage page(const SongQuery& query) const;
  // Throws NotFound unless the song exists.
  void requireSong(const QString& songId) const { ownerOf(songId); }
  // The song's lyrics, empty when it has none.
  QString lyrics(const QString& songId) const;
  void requireOwner(const QString& songId, const QString& userId) const;
  void setFavorite(const QString& userId, const QString& songId, bool favorite);
  // The song's share token, made on the first share.
  QString share(const QString& songId);
  void unshare(const QString& songId);
  // The song behind a share link, as nobody in particular sees it.
  std::optional<Song> findShared(const QString& shareToken) const;
  void update(const QString& songId, const SongChanges& changes);
  // The song and its media files; its favourites and playlist entries go with it.
  void remove(const QString& songId);
  // The media files of the user's songs, for removing them with the account.
  QStringList mediaFilesOf(const QString& ownerId) const;
  // What the user's songs take on the disk, audio and covers.
  qint64 storedBytesOf(const QString& ownerId) const;

  // Songs under the given names that share the media of the owner's songs in turn, one second
  // apart and older than `before`: a large library that costs no files.
  void addSharingMedia(const QString& ownerId, const QStringList& names, const QDateTime& before);

  std::optional<UnmeasuredSong> nextUnmeasured() const;
  void recordLoudness(const QString& songId, std::optional<double> lufs, std::optional<double> peak);

  std::optional<UntaggedSong> nextUntagged() const;
  // Told (on the thread that stored it) when a song was stored whose tags are yet to be read.
  void onTagsPending(std::function<void()> listener) { tagsPending_ = std::move(listener); }
  // The file's tags (none when it could not be read: the song gets the unknown album).
  void recordTags(const QString& songId, const SongTags& tags);

private:
  QString ownerOf(const QString& songId) const;
  QString searchCondition(const QString& text) const;
  // Writes the tags and the album ids they give with the song's artist.
  void writeTags(const QString& songId, const SongTags& tags, const QString& artist);

  ServerContext& context_;
  std::function<void()> tagsPending_;
};

}  // namespace orvane::server
