#pragma once

#include "features/downloads/model/downloaded_song.h"

#include <QList>
#include <QString>

#include <optional>
#include <set>
#include <utility>

namespace orvane {

class PreferencesStore;

// The songs saved on this device: one folder per user under the root folder, and an index per
// user in the preferences store ("downloads_" + user id, newest first). Ids name files only when
// they are plain names; no other id ever forms a path.
class DownloadsStorage {
public:
  DownloadsStorage(QString folder, PreferencesStore& preferences)
      : folder_(std::move(folder)), preferences_(preferences)
  {
  }

  const QString& folder() const { return folder_; }

  // The user's folder (not created); none for a user id that is no plain name.
  std::optional<QString> dirFor(const QString& userId) const;
  // The saved songs whose audio file exists, newest first; unreadable entries are skipped.
  QList<DownloadedSong> list(const QString& userId) const;
  // Puts the record first, replacing one of the same song.
  void save(const QString& userId, const DownloadedSong& record);
  // Replaces the record of the same song in place; no file is touched.
  void replaceSong(const QString& userId, const DownloadedSong& record);
  // Deletes the song's files and drops its record. A file that cannot be deleted now (on Windows,
  // one that is playing) is kept in a list and deleted by removeLeftovers.
  void remove(const QString& userId, const QString& songId);
  // Deletes the files an earlier remove could not; those that still resist stay listed. Run at
  // start, before anything plays.
  void removeLeftovers();
  // Deletes the user's folder and index.
  void removeAll(const QString& userId);
  std::optional<QString> audioFile(const QString& userId, const DownloadedSong& record) const;
  std::optional<QString> thumbnailFile(const QString& userId, const DownloadedSong& record) const;

  // Marks the song as being saved into the user's folder until endSaving; false when it already
  // is, since two downloads would write the same part file. Kept here, as the store outlives each
  // user's downloads state, and a user may sign out and in again while a download runs.
  bool beginSaving(const QString& userId, const QString& songId);
  void endSaving(const QString& userId, const QString& songId);

private:
  void write(const QString& userId, const QList<DownloadedSong>& records);
  // Deletes the file, or lists it for removeLeftovers when it is there and cannot be deleted.
  void removeOrLeave(const QString& path);
  QStringList leftovers() const;
  void setLeftovers(const QStringList& paths);

  QString folder_;
  PreferencesStore& preferences_;
  std::set<std::pair<QString, QString>> saving_;  // user id, song id
};

// True for a text that can name a file or folder on every system: not empty, not "." or "..",
// no path separator, no character or name that a file system reserves.
bool isPlainName(const QString& name);

}  // namespace orvane
