// The child side of the media check: runs in a process of its own under the limits its parent set.
#include "media_check.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace orvane::server {

namespace {

// Large enough for any cover worth showing; a few bytes of PNG may claim gigapixels.
constexpr int coverAllocationLimitMb = 256;
constexpr int largestCoverSide = 1024;

// Decodes the image and writes it anew, so clients only ever decode what the server wrote and
// nothing of the original (camera positions, comments, trailing data) is passed on.
CheckedCover reencodedCover(const QByteArray& original)
{
  const QString refused = QStringLiteral("The cover must be a PNG, JPEG or WebP image.");
  QBuffer input;
  input.setData(original);
  QImageReader reader(&input);
  reader.setAllocationLimit(coverAllocationLimitMb);
  const QByteArray format = reader.format();
  if (format != "png" && format != "jpeg" && format != "webp")
    throw MediaRefused(refused);
  const QImage decoded = reader.read();
  if (decoded.isNull())
    throw MediaRefused(refused);
  const bool keepsTransparency = decoded.hasAlphaChannel();
  // Larger than any screen shows a cover: kept larger, a small file of few colours could come out
  // as tens of megabytes that every client then fetches.
  const QImage shown = decoded.width() > largestCoverSide || decoded.height() > largestCoverSide
                           ? decoded.scaled(largestCoverSide, largestCoverSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : decoded;
  const QImage pixels = shown.convertToFormat(keepsTransparency ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // The pixels alone: a QImage keeps the text chunks it was read with and writes them out again.
  const QImage image = QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                              pixels.format()).copy();
  CheckedCover cover{{}, keepsTransparency ? QStringLiteral("png") : QStringLiteral("jpg")};
  QBuffer output(&cover.bytes);
  output.open(QIODevice::WriteOnly);
  QImageWriter writer(&output, keepsTransparency ? "png" : "jpeg");
  writer.setQuality(90);
  if (!writer.write(image))
    throw MediaRefused(refused);
  return cover;
}

QJsonValue optionalNumber(const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

QJsonObject tagsJson(const FileTags& tags)
{
  return {{QStringLiteral("album"), tags.album},         {QStringLiteral("album_artist"), tags.albumArtist},
          {QStringLiteral("track"), tags.track},         {QStringLiteral("disc"), tags.disc},
          {QStringLiteral("year"), tags.year},           {QStringLiteral("genre"), tags.genre}};
}

QJsonObject tagsVerdictOf(const QString& audioPath)
{
  try {
    const TaggedAudio tagged = probeTags(audioPath);
    return {{QStringLiteral("tags"), tagsJson(tagged.tags)}, {QStringLiteral("duration_ms"), tagged.durationMs}};
  } catch (const MediaRefused& refusal) {
    return {{QStringLiteral("refused"), refusal.reason()}};
  }
}

QJsonObject verdictOf(const QString& audioPath, qint64 maxDurationMs, const std::optional<QByteArray>& cover)
{
  try {
    QJsonObject verdict;
    if (cover) {
      const CheckedCover written = reencodedCover(*cover);
      verdict.insert(QStringLiteral("cover"), QString::fromLatin1(written.bytes.toBase64()));
      verdict.insert(QStringLiteral("cover_extension"), written.extension);
    }
    const ProbedAudio audio = probeAudio(audioPath, maxDurationMs);
    QJsonArray waveform;
    for (const double bin : audio.waveform)
      waveform.append(bin);
    verdict.insert(QStringLiteral("extension"), audio.extension);
    verdict.insert(QStringLiteral("duration_ms"), audio.durationMs);
    verdict.insert(QStringLiteral("waveform"), waveform);
    verdict.insert(QStringLiteral("loudness_lufs"), optionalNumber(audio.loudnessLufs));
    verdict.insert(QStringLiteral("sample_peak"), optionalNumber(audio.samplePeak));
    verdict.insert(QStringLiteral("tags"), tagsJson(audio.tags));
    return verdict;
  } catch (const MediaRefused& refusal) {
    return {{QStringLiteral("refused"), refusal.reason()}};
  }
}

}  // namespace

int runMediaCheck(const QStringList& arguments)
{
  qint64 maxDurationMs = MediaCheckLimits().maxDurationMs;
  bool withCover = false;
  bool tagsOnly = false;
  QString audioPath;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == QStringLiteral("--max-duration-ms") && i + 1 < arguments.size())
      maxDurationMs = arguments[++i].toLongLong();
    else if (arguments[i] == QStringLiteral("--cover"))
      withCover = true;
    else if (arguments[i] == QStringLiteral("--tags-only"))
      tagsOnly = true;
    else
      audioPath = arguments[i];
  }
  if (audioPath.isEmpty() || maxDurationMs <= 0) {
    std::fprintf(stderr, "Usage: check-media [--max-duration-ms MS] [--cover | --tags-only] AUDIO_FILE (the cover on standard input)\n");
    return 2;
  }
  std::optional<QByteArray> cover;
  if (withCover) {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
      return 1;
    cover = input.readAll();
  }
  const QByteArray answer =
      QJsonDocument(tagsOnly ? tagsVerdictOf(audioPath) : verdictOf(audioPath, maxDurationMs, cover)).toJson(QJsonDocument::Compact);
  return std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout) == size_t(answer.size()) && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace orvane::server
