#pragma once

#include "server_context.h"
#include "songs/song.h"

#include <QStringList>

#include <limits>
#include <optional>
#include <vector>

namespace orvane::server::subsonic {

// An album as other apps list it: the songs sharing an album artist and album name.
struct Album {
  QString id;
  QString name;
  QString artist;
  QString artistId;
  int songCount = 0;
  qint64 durationMs = 0;
  QString createdAt;  // its first song's
  int year = 0;
  QString genre;
  QString starredAt;  // empty: not starred by the asker
  qint64 playCount = 0;
  QString lastPlayedAt;
};

struct Artist {
  QString id;
  QString name;
  int albumCount = 0;
  QString starredAt;
};

struct Genre {
  QString name;
  int songCount = 0;
  int albumCount = 0;
};

struct AlbumQuery {
  enum class Order { newest, byName, byArtist, random, starred, recent, frequent, byYear, byGenre };
  QString viewerId;
  Order order = Order::newest;
  int size = 10;
  int offset = 0;
  int fromYear = 0;
  int toYear = 0;
  QString genre;
  QString artistId;  // only this artist's albums, when set
  QString text;      // albums whose name contains it, when set
};

struct PlayQueue {
  QStringList songIds;
  QString currentId;
  qint64 positionMs = 0;
  QString changedAt;
  QString changedBy;
};

// The statements of the albums, artists, genres, stars of albums and artists, plays and play
// queues that other apps see; songs themselves are read as the song store reads them (song_rows).
class LibraryStore {
public:
  explicit LibraryStore(ServerContext& context) : context_(context) {}

  std::vector<Album> albums(const AlbumQuery& query) const;
  // NotFound for an unknown album.
  Album album(const QString& viewerId, const QString& albumId) const;
  std::vector<Song> songsOfAlbum(const QString& viewerId, const QString& albumId) const;
  // Every album artist, by name; only those whose name contains text, when set; from offset on, at
  // most count.
  std::vector<Artist> artists(const QString& viewerId, const QString& text = {}, int offset = 0,
                              int count = std::numeric_limits<int>::max()) const;
  // NotFound for an unknown artist.
  Artist artist(const QString& viewerId, const QString& artistId) const;
  std::vector<Genre> genres() const;
  std::vector<Song> randomSongs(const QString& viewerId, int size, const QString& genre, int fromYear, int toYear) const;
  std::vector<Song> songsByGenre(const QString& viewerId, const QString& genre, int count, int offset) const;
  // The song whose cover stands for an album or an artist (its earliest upload); empty for none.
  QString coverSongOf(const QString& albumOrArtistId) const;

  void starAlbum(const QString& userId, const QString& albumId, bool starred);
  void starArtist(const QString& userId, const QString& artistId, bool starred);
  std::vector<Album> starredAlbums(const QString& viewerId) const;
  std::vector<Artist> starredArtists(const QString& viewerId) const;

  // A play of the song at the time (ISO-8601 UTC); NotFound for an unknown song.
  void recordPlay(const QString& userId, const QString& songId, const QString& playedAt);

  std::optional<PlayQueue> playQueue(const QString& userId) const;
  void savePlayQueue(const QString& userId, const PlayQueue& queue);

private:
  std::vector<Song> songs(const QString& viewerId, const QString& conditions, const QVariantList& values,
                          const QString& order) const;

  ServerContext& context_;
};

}  // namespace orvane::server::subsonic
