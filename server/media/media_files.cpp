/*
 * Maps stored media names to files in per-kind folders under the context's media folder. A name is
 * 32 lowercase hex characters plus an extension found in the content-type table, and isStoredName
 * guards every function that builds a path from a name. storeMedia and adoptMedia both take a
 * fresh name from newStoredPath. removeMediaFiles asks the database whether any song still uses a
 * name before discardNewMediaFiles deletes its file from both kind folders along with its scaled
 * cover copies.
 */
#include "media_files.h"

#include "security/crypto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

namespace orvane::server {

namespace {

const QHash<QString, QByteArray>& contentTypes()
{
  // Built once; keys are lower case and "opus" is served as audio/ogg.
  static const QHash<QString, QByteArray> types{
      {QStringLiteral("ogg"), "audio/ogg"},   {QStringLiteral("mp3"), "audio/mpeg"},
      {QStringLiteral("m4a"), "audio/mp4"},   {QStringLiteral("aac"), "audio/aac"},
      {QStringLiteral("flac"), "audio/flac"}, {QStringLiteral("wav"), "audio/wav"},
      {QStringLiteral("opus"), "audio/ogg"},  {QStringLiteral("png"), "image/png"},
      {QStringLiteral("jpg"), "image/jpeg"},  {QStringLiteral("webp"), "image/webp"},
      {QStringLiteral("gif"), "image/gif"},
  };
  return types;
}

bool isStoredName(const QString& name)
{
  // "<32 hex>.mp3" passes; upper-case hex, a slash or ".." fails the shape, and "<32 hex>.zzz"
  // matches the shape but fails the table check below.
  static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}\\.([a-z0-9]{2,4})$"));
  const QRegularExpressionMatch match = shape.match(name);
  return match.hasMatch() && contentTypes().contains(match.captured(1));
}

}  // namespace

QString mediaFolderName(MediaKind kind) { return kind == MediaKind::Audio ? QStringLiteral("audio") : QStringLiteral("covers"); }

namespace {

// A fresh name in the kind's folder (made when missing).
QString newStoredPath(const ServerContext& context, MediaKind kind, const QString& extension)
{
  const QString folder = context.mediaFolder(mediaFolderName(kind));
  QDir().mkpath(folder);
  // The check below refuses extensions outside the table: "JPG" is lowered to "jpg" and passes,
  // while "jpeg" is not in the table and throws.
  const QString name = crypto::randomHex(16) + u'.' + extension.toLower();
  if (!isStoredName(name))
    throw std::runtime_error("Unsupported media type");
  return QDir(folder).filePath(name);
}

}  // namespace

QString storeMedia(const ServerContext& context, MediaKind kind, const QByteArray& bytes, const QString& extension)
{
  const QString path = newStoredPath(context, kind, extension);
  const QString name = QFileInfo(path).fileName();
  // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
  // nothing under the new name.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error((QStringLiteral("Cannot store media: ") + file.errorString()).toStdString());
  return name;
}

QString adoptMedia(const ServerContext& context, MediaKind kind, const QString& path, const QString& extension)
{
  const QString stored = newStoredPath(context, kind, extension);
  // When the move fails, the upload stays at its old path.
  if (!QFile::rename(path, stored))
    throw std::runtime_error("Cannot move an upload into the media folder");
  return QFileInfo(stored).fileName();
}

QString mediaPath(const ServerContext& context, MediaKind kind, const QString& name)
{
  if (!isStoredName(name))
    return {};
  return QDir(context.mediaFolder(mediaFolderName(kind))).filePath(name);
}

QByteArray contentTypeOf(const QString& name)
{
  // The suffix after the last dot picks the type ("x.MP3" gives audio/mpeg); a name with no dot or
  // an unknown suffix gets application/octet-stream.
  return contentTypes().value(name.section(u'.', -1).toLower(), "application/octet-stream");
}

QString mediaUrlPath(MediaKind kind, const QString& name)
{
  return QStringLiteral("/media/") + mediaFolderName(kind) + u'/' + name;
}

QString scaledCoverPath(const ServerContext& context, const QString& coverName, int side)
{
  if (!isStoredName(coverName))
    return {};
  const QFileInfo cover(coverName);
  // For "<hex>.png" and side 256 this is covers-scaled/<hex>-256.png; completeBaseName keeps
  // everything before the last dot.
  return context.mediaFolder(QStringLiteral("covers-scaled")) + u'/' + cover.completeBaseName() + u'-' + QString::number(side) +
         u'.' + cover.suffix();
}

void removeMediaFiles(const ServerContext& context, const QStringList& names)
{
  // A name is looked up in both the audio and cover columns; its files go only when no row refers
  // to it.
  for (const QString& name : names) {
    // Songs may share a file (the many demo songs do): it goes with the last song that uses it.
    if (!context.db.scalar(QStringLiteral("SELECT 1 FROM songs WHERE audio_file = ? OR cover_file = ?"), {name, name}).isValid())
      discardNewMediaFiles(context, {name});
  }
}

void discardNewMediaFiles(const ServerContext& context, const QStringList& names)
{
  for (const QString& name : names) {
    // Both folders are tried, since a name does not say its kind; mediaPath is empty for a name
    // that is not stored-shaped, so nothing else is removed.
    for (const MediaKind kind : {MediaKind::Audio, MediaKind::Cover}) {
      if (const QString path = mediaPath(context, kind, name); !path.isEmpty())
        QFile::remove(path);
    }
    if (isStoredName(name)) {
      QDir scaled(context.mediaFolder(QStringLiteral("covers-scaled")));
      // The pattern "<hex>-*" matches the copies at every side; checking the name first keeps
      // wildcard characters out of the pattern.
      for (const QString& copy : scaled.entryList({QFileInfo(name).completeBaseName() + QStringLiteral("-*")}, QDir::Files))
        scaled.remove(copy);
    }
  }
}

}  // namespace orvane::server
