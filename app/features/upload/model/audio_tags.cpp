/*
 * Reads an audio file's tags and cleans them for the upload form. readAudioTags runs
 * parseAudioTags on a QtConcurrent worker thread. parseAudioTags asks the reader for the stored
 * tags, trims each text with cleanTag and picks a cover with coverFrom. The coroutine then drops a
 * result that holds nothing usable. nameFromFile offers a fallback name taken from the file name.
 */
#include "audio_tags.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace orvane {

namespace {

// This is 5 × 1024 × 1024 = 5,242,880 bytes, and larger pictures are skipped.
constexpr qsizetype largestCoverBytes = 5 * 1024 * 1024;

std::optional<QString> extensionFor(const QString& mediaType)
{
  // Types are compared lowercased, so "IMAGE/PNG" matches, and "image/jpg" is accepted alongside
  // "image/jpeg".
  const QString type = mediaType.toLower();
  if (type == u"image/jpeg" || type == u"image/jpg")
    return QStringLiteral("jpg");
  if (type == u"image/png")
    return QStringLiteral("png");
  if (type == u"image/webp")
    return QStringLiteral("webp");
  return std::nullopt;
}

}  // namespace

std::optional<QString> cleanTag(const std::optional<QString>& text)
{
  if (!text)
    return std::nullopt;
  QString cleaned = *text;
  cleaned.remove(QChar(u'\0'));
  cleaned = cleaned.trimmed();
  if (cleaned.isEmpty())
    return std::nullopt;
  return cleaned;
}

std::optional<MemoryPlatformFile> coverFrom(const QList<EmbeddedPicture>& pictures)
{
  for (const EmbeddedPicture& picture : pictures) {
    const std::optional<QString> extension = extensionFor(picture.mediaType);
    if (!extension || picture.data.isEmpty() || picture.data.size() > largestCoverBytes)
      continue;
    // The media type is rebuilt from the extension, so "image/jpg" and "Image/PNG" leave as
    // "image/jpeg" and "image/png".
    const QString mediaType = *extension == u"jpg" ? QStringLiteral("image/jpeg") : QStringLiteral("image/") + *extension;
    return MemoryPlatformFile{QStringLiteral("cover.") + *extension, picture.data, mediaType};
  }
  return std::nullopt;
}

QString nameFromFile(const QString& fileName)
{
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // The dot > 0 test keeps a name whole when its only dot is the first character: ".mp3" stays
  // ".mp3", while "a.b.mp3" gives "a.b".
  return (dot > 0 ? fileName.left(dot) : fileName).trimmed();
}

AudioTags parseAudioTags(const AudioTagReader& reader, const QString& path)
{
  const StoredAudioTags stored = reader.read(path);
  return {cleanTag(stored.title), cleanTag(stored.artist), cleanTag(stored.lyrics), coverFrom(stored.pictures)};
}

QCoro::Task<std::optional<AudioTags>> readAudioTags(std::shared_ptr<const AudioTagReader> reader,
                                                    std::optional<QString> path)
{
  if (!path)
    co_return std::nullopt;
  // The worker gives back a value or nothing; an exception never crosses the thread.
  QFuture<std::optional<AudioTags>> parsing = QtConcurrent::run([reader, file = *path]() -> std::optional<AudioTags> {
    try {
      return parseAudioTags(*reader, file);
    } catch (...) {
      return std::nullopt;
    }
  });
  const std::optional<AudioTags> tags = co_await std::move(parsing);
  if (!tags || (!tags->title && !tags->artist && !tags->lyrics && !tags->cover))
    co_return std::nullopt;
  co_return tags;
}

}  // namespace orvane
