#include "downloads_storage.h"

#include "core/platform/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace orvane {

namespace {

QString indexKey(const QString& userId) { return QStringLiteral("downloads_") + userId; }

}  // namespace

bool isPlainName(const QString& name)
{
  if (name.isEmpty() || name == u"." || name == u".." || name.size() > 200)
    return false;
  static const QRegularExpression reservedCharacters(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1f]"));
  if (reservedCharacters.match(name).hasMatch())
    return false;
  // Windows refuses names that end in a dot or a space, and the device names with any extension.
  if (name.endsWith(u'.') || name.endsWith(u' '))
    return false;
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
  return saving_.emplace(userId, songId).second;
}

void DownloadsStorage::endSaving(const QString& userId, const QString& songId) { saving_.erase({userId, songId}); }

QList<DownloadedSong> DownloadsStorage::list(const QString& userId) const
{
  QList<DownloadedSong> records;
  if (!isPlainName(userId))
    return records;
  for (const QString& text : preferences_.getStringList(indexKey(userId)).value_or(QStringList())) {
    try {
      const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
      if (!document.isObject())
        continue;
      const DownloadedSong record = DownloadedSong::fromJson(document.object());
      const std::optional<QString> audio = audioFile(userId, record);
      if (audio && QFile::exists(*audio))
        records.append(record);
    } catch (const std::exception&) {
      // An entry that does not read is skipped; the others still show.
    }
  }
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
  QList<DownloadedSong> records{record};
  for (const DownloadedSong& other : list(userId)) {
    if (other.song.id != record.song.id)
      records.append(other);
  }
  write(userId, records);
}

void DownloadsStorage::replaceSong(const QString& userId, const DownloadedSong& record)
{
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
    // A file that is not there, or cannot be deleted, is no reason to keep a record.
    if (const std::optional<QString> audio = audioFile(userId, record))
      QFile::remove(*audio);
    if (const std::optional<QString> thumbnail = thumbnailFile(userId, record))
      QFile::remove(*thumbnail);
  }
  write(userId, kept);
}

void DownloadsStorage::removeAll(const QString& userId)
{
  if (const std::optional<QString> dir = dirFor(userId); dir && QDir(*dir).exists())
    QDir(*dir).removeRecursively();
  preferences_.remove(indexKey(userId));
}

}  // namespace orvane
