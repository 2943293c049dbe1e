// Songs' files, covers and lyrics for other apps. Files are sent as they are stored: the server
// does not transcode, so "format" and "maxBitRate" change nothing.
#include "subsonic_api.h"

#include "lyrics_lines.h"

#include "media/media_api.h"
#include "media/media_files.h"
#include "storage/store_errors.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QSaveFile>

namespace orvane::server::subsonic {

namespace {

// Covers are scaled to the next of these sides (so a few files per cover, however apps ask);
// the stored cover is at most 1024 pixels a side and is sent itself above.
constexpr int coverSides[] = {64, 128, 256, 512};

int coverSideFor(qint64 asked)
{
  for (const int side : coverSides) {
    if (asked <= side)
      return side;
  }
  return 0;
}

// The stored cover scaled to fit the side, made once and kept beside the covers; the stored cover
// itself when it is no larger, or when the scaled one cannot be written.
QString scaledCover(const ServerContext& context, const QString& coverName, const QString& coverPath, int side)
{
  const QFileInfo original(coverPath);
  const QString scaledPath = scaledCoverPath(context, coverName, side);
  const QString folder = QFileInfo(scaledPath).path();
  if (scaledPath.isEmpty())
    return coverPath;
  if (QFileInfo::exists(scaledPath))
    return scaledPath;
  // The stored covers were written by this server from pixels alone (the media check).
  const QImage image(coverPath);
  if (image.isNull() || (image.width() <= side && image.height() <= side) || !QDir().mkpath(folder))
    return coverPath;
  QSaveFile scaled(scaledPath);
  if (!scaled.open(QIODevice::WriteOnly) ||
      !image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&scaled, original.suffix() == u"png" ? "PNG" : "JPEG", 90) ||
      !scaled.commit())
    return coverPath;
  return scaledPath;
}

}  // namespace

Response SubsonicApi::stream(const Call& call)
{
  const Song song = stores_.songs.find(call.params.required(QStringLiteral("id")), call.userId);
  Response response = fileResponse(mediaPath(context_, MediaKind::Audio, song.audioFile), contentTypeOf(song.audioFile),
                                   call.request.header("range"));
  if (response.status == 404)
    throw NotFound(QStringLiteral("The song's file is missing"));
  return response;
}

Response SubsonicApi::coverArt(const Call& call)
{
  QString songId = call.params.required(QStringLiteral("id"));
  if (songId.startsWith(QLatin1StringView("al-")) || songId.startsWith(QLatin1StringView("ar-"))) {
    songId = stores_.library.coverSongOf(songId);
    if (songId.isEmpty())
      throw NotFound(QStringLiteral("Cover not found"));
  }
  const Song song = stores_.songs.find(songId, call.userId);
  QString path = mediaPath(context_, MediaKind::Cover, song.coverFile);
  if (path.isEmpty() || !QFileInfo(path).isFile())
    throw NotFound(QStringLiteral("Cover not found"));
  if (const int side = coverSideFor(call.params.number(QStringLiteral("size"), 0, 0, 100'000)); side > 0 && call.params.has(QStringLiteral("size")))
    path = scaledCover(context_, song.coverFile, path, side);
  return fileResponse(path, contentTypeOf(song.coverFile), {});
}

Response SubsonicApi::lyricsBySongId(const Call& call)
{
  const Song song = stores_.songs.find(call.params.required(QStringLiteral("id")), call.userId);
  const QString text = stores_.songs.lyrics(song.id);
  QJsonArray structured;
  if (!text.trimmed().isEmpty()) {
    const ParsedLyrics parsed = parseLyrics(text);
    QJsonArray lines;
    for (const LyricsLine& line : parsed.lines) {
      QJsonObject item{{QStringLiteral("value"), line.text}};
      if (parsed.synced)
        item.insert(QStringLiteral("start"), line.startMs);
      lines.append(item);
    }
    structured.append(QJsonObject{{QStringLiteral("displayArtist"), song.artist},
                                  {QStringLiteral("displayTitle"), song.name},
                                  {QStringLiteral("lang"), QStringLiteral("xxx")},
                                  {QStringLiteral("synced"), parsed.synced},
                                  {QStringLiteral("offset"), 0},
                                  {QStringLiteral("line"), lines}});
  }
  return okReply(call.params, QStringLiteral("lyricsList"), QJsonObject{{QStringLiteral("structuredLyrics"), structured}});
}

Response SubsonicApi::lyrics(const Call& call)
{
  const QString artist = call.params.value(QStringLiteral("artist")).trimmed();
  const QString title = call.params.value(QStringLiteral("title")).trimmed();
  if (!title.isEmpty()) {
    for (const Song& song : songWindow(call.userId, title, false, 0, 200)) {
      if (song.name.compare(title, Qt::CaseInsensitive) != 0 || !song.hasLyrics ||
          (!artist.isEmpty() && song.artist.compare(artist, Qt::CaseInsensitive) != 0))
        continue;
      return okReply(call.params, QStringLiteral("lyrics"),
                     QJsonObject{{QStringLiteral("artist"), song.artist}, {QStringLiteral("title"), song.name},
                                 {QStringLiteral("value"), plainLyrics(parseLyrics(stores_.songs.lyrics(song.id)))}});
    }
  }
  return okReply(call.params, QStringLiteral("lyrics"), QJsonObject{});
}

}  // namespace orvane::server::subsonic
