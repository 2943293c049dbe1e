#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace orvane::server {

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
};

// Only the fields that are set change.
struct SongChanges {
  std::optional<QString> name;
  std::optional<QString> artist;
  std::optional<QString> hexCode;
  std::optional<QString> lyrics;
};

}  // namespace orvane::server
