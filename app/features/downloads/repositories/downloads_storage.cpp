/*
 * Keeps downloaded songs on disk and in the preferences store: each user has a folder of files and
 * a string-list index of JSON records. list reads the index, skipping entries that do not read and
 * songs whose audio file is gone. save, replaceSong and remove rewrite the whole index from that
 * list. A file that cannot be deleted now goes onto a shared leftovers list that removeLeftovers
 * retries, and save takes a file off that list when it is written again. Only ids and file names
 * that pass isPlainName build paths.
 */
#include "downloads_storage.h"

#include "core/platform/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace orvane {

namespace {

QString indexKey(const QString& userId) { return QStringLiteral("downloads_") + userId; }
// Paths relative to the downloads folder, kept outside the "downloads_" keys of the indexes.
const QString leftoversKey = QStringLiteral("saved_files_left_over");

}  // namespace

bool isPlainName(const QString& name)
{
  // A name longer than 200 characters is refused, so a 201-character id never forms a folder.
  if (name.isEmpty() || name == u"." || name == u".." || name.size() > 200)
    return false;
  // Both slashes, the characters Windows reserves and control characters 0 to 31 are refused.
  static const QRegularExpression reservedCharacters(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1f]"));
  if (reservedCharacters.match(name).hasMatch())
    return false;
  // Windows refuses names that end in a dot or a space, and the device names with any extension.
  if (name.endsWith(u'.') || name.endsWith(u' '))
    return false;
  // Matches a device name alone or followed by a dot: "NUL" and "com1.txt" fail, while "console"
  // passes.
  static const QRegularExpression deviceName(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
  return !deviceName.match(name).hasMatch();
}

std::optional<QString> DownloadsStorage::dirFor(const QString& userId) const
{
  if (!isPlainName(userId))
    return std::nullopt;
  return QDir(folder_).filePath(userId);
}

std::optional<QString> DownloadsStorage::audioFile(const QString& userId, const DownloadedSong& record) const
{
  const std::optional<QString> dir = dirFor(userId);
  if (!dir || !isPlainName(record.audioFile))
    return std::nullopt;
  return QDir(*dir).filePath(record.audioFile);
}

std::optional<QString> DownloadsStorage::thumbnailFile(const QString& userId, const DownloadedSong& record) const
{
  const std::optional<QString> dir = dirFor(userId);
  if (!dir || !record.thumbnailFile || !isPlainName(*record.thumbnailFile))
    return std::nullopt;
  return QDir(*dir).filePath(*record.thumbnailFile);
}

bool DownloadsStorage::beginSaving(const QString& userId, const QString& songId)
{
  // The second member of emplace's result is false when the pair is already in the set; that is
  // the answer for a song that is already being saved.
  return saving_.emplace(userId, songId).second;
}

void DownloadsStorage::endSaving(const QString& userId, const QString& songId) { saving_.erase({userId, songId}); }

QList<DownloadedSong> DownloadsStorage::list(const QString& userId) const
{
  QList<DownloadedSong> records;
  if (!isPlainName(userId))
    return records;
  // A missing index reads as empty; each element holds one record's JSON text.
  for (const QString& text : preferences_.getStringList(indexKey(userId)).value_or(QStringList())) {
    try {
      const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
      if (!document.isObject())
        continue;
      const DownloadedSong record = DownloadedSong::fromJson(document.object());
      const std::optional<QString> audio = audioFile(userId, record);
      // A record whose audio file is gone is left out of the result. It stays in the stored index
      // until save, replaceSong or remove rewrites the index from this list.
      if (audio && QFile::exists(*audio))
        records.append(record);
    } catch (const std::exception&) {
      // An entry that does not read is skipped; the others still show.
    }
  }
  // The stable sort keeps index order among equal dates, for example several entries whose date
  // fell back to the epoch.
  std::stable_sort(records.begin(), records.end(),
                   [](const DownloadedSong& a, const DownloadedSong& b) { return a.downloadedAt > b.downloadedAt; });
  return records;
}

void DownloadsStorage::write(const QString& userId, const QList<DownloadedSong>& records)
{
  QStringList texts;
  for (const DownloadedSong& record : records)
    texts << record.toJsonText();
  preferences_.setStringList(indexKey(userId), texts);
}

void DownloadsStorage::save(const QString& userId, const DownloadedSong& record)
{
  // A file saved again under a name that was left over is a live file now.
  QStringList stale = leftovers();
  // Leftovers are kept relative to the root folder, so each file is put into that same form before
  // it is matched.
  qsizetype revived = 0;
  for (const std::optional<QString>& file : {audioFile(userId, record), thumbnailFile(userId, record)}) {
    if (file)
      revived += stale.removeAll(QDir(folder_).relativeFilePath(*file));
  }
  if (revived > 0)
    setLeftovers(stale);

  // The new record goes first, and any other record with the same song id is dropped, keeping one
  // entry per song.
  QList<DownloadedSong> records{record};
  for (const DownloadedSong& other : list(userId)) {
    if (other.song.id != record.song.id)
      records.append(other);
  }
  write(userId, records);
}

void DownloadsStorage::replaceSong(const QString& userId, const DownloadedSong& record)
{
  // This list drops unreadable entries and songs without audio, so the rewrite below drops them
  // from the index as well.
  QList<DownloadedSong> records = list(userId);
  for (DownloadedSong& other : records) {
    if (other.song.id == record.song.id)
      other = record;
  }
  write(userId, records);
}

void DownloadsStorage::remove(const QString& userId, const QString& songId)
{
  QList<DownloadedSong> kept;
  for (const DownloadedSong& record : list(userId)) {
    if (record.song.id != songId) {
      kept.append(record);
      continue;
    }
    // A file that is not there, or cannot be deleted yet, is no reason to keep a record.
    if (const std::optional<QString> audio = audioFile(userId, record))
      removeOrLeave(*audio);
    if (const std::optional<QString> thumbnail = thumbnailFile(userId, record))
      removeOrLeave(*thumbnail);
  }
  // The index is rewritten even when songId matched nothing.
  write(userId, kept);
}

void DownloadsStorage::removeOrLeave(const QString& path)
{
  // A file that is deleted, or is already gone, ends here; only a file that exists and will not go
  // is listed.
  if (QFile::remove(path) || !QFileInfo::exists(path))
    return;
  QStringList paths = leftovers();
  const QString relative = QDir(folder_).relativeFilePath(path);
  // A path already listed is not added twice.
  if (!paths.contains(relative))
    setLeftovers(paths << relative);
}

void DownloadsStorage::removeLeftovers()
{
  const QStringList paths = leftovers();
  QStringList resisting;
  for (const QString& relative : paths) {
    // Only names this store made: a user folder and a file in it, both plain names.
    const QStringList parts = relative.split(u'/');
    // For example "u1/a.mp3" passes, while "a/b/c" or a reserved name is skipped. A skipped entry
    // is not added to resisting, so it leaves the list.
    if (parts.size() != 2 || !isPlainName(parts[0]) || !isPlainName(parts[1]))
      continue;
    // A file a saved song uses is no leftover, whoever wrote the list.
    const QList<DownloadedSong> live = list(parts[0]);
    // A file that a listed record still uses is not deleted and also leaves the list.
    if (std::any_of(live.begin(), live.end(), [&](const DownloadedSong& record) {
          return record.audioFile == parts[1] || record.thumbnailFile == parts[1];
        }))
      continue;
    const QString path = QDir(folder_).filePath(relative);
    if (!QFile::remove(path) && QFileInfo::exists(path))
      resisting << relative;
  }
  // The list is saved only when something changed; an empty result removes the key.
  if (resisting != paths)
    setLeftovers(resisting);
}

QStringList DownloadsStorage::leftovers() const
{
  return preferences_.getStringList(leftoversKey).value_or(QStringList());
}

void DownloadsStorage::setLeftovers(const QStringList& paths)
{
  // An empty list removes the key instead of storing an empty value.
  if (paths.isEmpty())
    preferences_.remove(leftoversKey);
  else
    preferences_.setStringList(leftoversKey, paths);
}

void DownloadsStorage::removeAll(const QString& userId)
{
  // The index is removed even when there is no folder or the id is no plain name.
  if (const std::optional<QString> dir = dirFor(userId); dir && QDir(*dir).exists())
    QDir(*dir).removeRecursively();
  preferences_.remove(indexKey(userId));
}

}  // namespace orvane
