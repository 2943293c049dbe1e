#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace orvane::server {

// What a song's file says of its album (read from its tags), and its length. An empty album is a
// song without an album tag; an empty album artist falls back to the song's artist.
struct SongTags {
  QString album;
  QString albumArtist;
  int track = 0;  // 0: none
  int disc = 0;
  int year = 0;
  QString genre;
  qint64 durationMs = 0;  // 0: not known
};

// The album a song is listed under by other apps (see songs/song_tags.h).
struct SongAlbum {
  QString album;        // "[Unknown Album]" for a song without an album tag
  QString albumArtist;  // the tag, else the song's artist
  QString albumId;      // empty until the song's tags were read
  QString artistId;
  int track = 0;
  int disc = 0;
  int year = 0;
  QString genre;
  qint64 durationMs = 0;
};

// A stored song as one user sees it: the flags depend on who asked.
struct Song {
  QString id;
  QString name;
  QString artist;
  QString hexCode;
  QString createdAt;  // ISO-8601 UTC
  QString audioFile;  // names in the media store
  QString coverFile;
  std::optional<std::vector<double>> waveform;
  std::optional<double> loudnessLufs;  // none until measured, and for silence
  std::optional<double> samplePeak;
  bool isFavorite = false;
  bool isOwner = false;
  bool hasLyrics = false;
  bool isShared = false;
  SongAlbum album;
};

// What a new song is made of.
struct NewSong {
  QString ownerId;
  QString name;
  QString artist;
  QString hexCode;
  QString lyrics;
  QByteArray audio;
  QString audioFile;  // a finished file moved into the store instead of the bytes, when set
  QString audioExtension;
  QByteArray cover;
  QString coverExtension;
  std::optional<std::vector<double>> waveform;
  std::optional<double> loudnessLufs;  // none: measured later, in the background
  std::optional<double> samplePeak;
  std::optional<QString> createdAt;  // ISO-8601 UTC; now when absent
  // None: read from the file later, in the background (TagsBackfill).
  std::optional<SongTags> tags;
};

// Only the fields that are set change.
struct SongChanges {
  std::optional<QString> name;
  std::optional<QString> artist;
  std::optional<QString> hexCode;
  std::optional<QString> lyrics;
};

}  // namespace orvane::server
