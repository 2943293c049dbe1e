#pragma once

#include "server_context.h"
#include "songs/song.h"
#include "songs/song_store.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace orvane::server {

struct Playlist {
  QString id;
  QString name;
  int songCount = 0;
  QStringList coverFiles;  // of the first few songs, in order
  bool isShared = false;
  QString createdAt;  // ISO-8601 UTC
};

// A playlist behind a share link.
struct SharedPlaylist {
  QString name;
  std::vector<Song> songs;
};

// Every statement about playlists. Another account's playlist is NotFound: it does not exist for
// the asker.
class PlaylistStore {
public:
  static constexpr int maxCovers = 4;

  PlaylistStore(ServerContext& context, const SongStore& songs) : context_(context), songs_(songs) {}

  // Throws NotFound unless the user owns the playlist.
  void requireOwned(const QString& playlistId, const QString& userId) const;
  Playlist find(const QString& playlistId) const;
  std::vector<Playlist> ownedBy(const QString& userId) const;
  // The playlist's songs in order, as the viewer sees them.
  std::vector<Song> songsOf(const QString& playlistId, const QString& viewerId) const;
  QString create(const QString& ownerId, const QString& name);
  void rename(const QString& playlistId, const QString& name);
  void remove(const QString& playlistId);
  // At the end; a song already in the playlist stays where it is. NotFound for an unknown song.
  void addSong(const QString& playlistId, const QString& songId);
  void removeSong(const QString& playlistId, const QString& songId);
  // The playlist's share token, made on the first share.
  QString share(const QString& playlistId);
  void unshare(const QString& playlistId);
  std::optional<SharedPlaylist> findShared(const QString& shareToken) const;

private:
  ServerContext& context_;
  const SongStore& songs_;
};

}  // namespace orvane::server
