/*
 * Downloads one song's audio into the user's folder through a ".part" file, then its cover, and
 * records both in DownloadsStorage. While the reply streams, signal handlers write each chunk and
 * note in a Stream what went wrong, aborting the reply. Once it finishes, those notes become a
 * single failure, checked in a fixed order. A quiet timer, armed again with each chunk, ends a
 * stalled transfer. Only a complete body is renamed to the final name, and a failure removes both
 * files.
 */
#include "song_downloader.h"

#include "core/failure/errors.h"
#include "core/network/reply_waiting.h"
#include "core/utils/delete_later.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

namespace orvane {

namespace {

using namespace std::chrono_literals;

// The limit covers the wait for the head and each gap between chunks, not the whole download.
constexpr Milliseconds quietLimit = 30s;
// 2 MiB of unread data at most is held by the reply.
constexpr qint64 readAhead = 2 * 1024 * 1024;

const QString connectionStopped = QStringLiteral("The connection stopped. Check it and try again.");
const QString noConnection = QStringLiteral("No connection. Check it and try again.");
const QString cutShort = QStringLiteral("The download was cut short. Check your connection and try again.");
const QString noRoom = QStringLiteral("Could not save the song. Is there room on this device?");
const QString moreThanASong = QStringLiteral("The server sent more than a song. The download was stopped.");

// What happened while the body streamed in; decided once the reply has ended.
struct Stream {
  // Each flag is set by a handler below just before it aborts the reply.
  qint64 received = 0;
  std::optional<qint64> expected;
  std::optional<int> badStatus;
  bool cancelled = false;
  bool timedOut = false;
  bool fileFailed = false;
  bool tooLarge = false;
};

// The cover beside the audio, or none: a song is saved without its cover rather than not at all.
QCoro::Task<std::optional<QString>> downloadThumbnail(QNetworkAccessManager& client, Clock& clock, const SongModel& song,
                                                      const QString& folder)
{
  try {
    std::unique_ptr<QNetworkReply, DeleteLater> reply(client.get(QNetworkRequest(QUrl(song.thumbnailUrl))));
    auto waiting = awaitReply(reply.get(), clock, quietLimit);
    const ApiReply answer = co_await std::move(waiting);
    // A status other than 200 or an empty body gives no cover.
    if (answer.status != 200 || answer.body.isEmpty())
      co_return std::nullopt;
    // For example, id "s1" with a cover path ending "cover.PNG" gives "s1.thumb.png".
    const QString name = song.id + QStringLiteral(".thumb") + extensionOf(song.thumbnailUrl, QStringLiteral(".jpg"));
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(answer.body) != answer.body.size() || !file.flush())
      co_return std::nullopt;
    co_return name;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

}  // namespace

QString extensionOf(const QString& address, const QString& fallback)
{
  // Only the URL's last path segment counts, so a query is ignored.
  const QString segment = QUrl(address).path().section(u'/', -1);
  const qsizetype dot = segment.lastIndexOf(u'.');
  // A segment with no dot, or one starting with its only dot such as ".hidden", takes the
  // fallback.
  if (dot <= 0)
    return fallback;
  const QString extension = segment.mid(dot).toLower();
  static const QRegularExpression shape(QStringLiteral("^\\.[a-z0-9]{1,5}$"));
  // "song.MP3" gives ".mp3", "a.tar.gz" gives ".gz", and ".mpeg3x" (six characters after the dot)
  // takes the fallback.
  return shape.match(extension).hasMatch() ? extension : fallback;
}

QCoro::Task<DownloadedSong> downloadSong(QNetworkAccessManager& client, Clock& clock, DownloadsStorage& store,
                                         SongDownload download)
{
  const SongModel song = download.song;
  const std::optional<QString> folder = store.dirFor(download.userId);
  // Both ids are checked before any path is built from them.
  if (!folder || !isPlainName(song.id))
    throw std::invalid_argument("A song or user id that is no plain name never names a file.");
  if (!QDir().mkpath(*folder))
    throw DownloadFailed(noRoom);
  const QString fileName = song.id + extensionOf(song.songUrl, QStringLiteral(".mp3"));
  const QString finalPath = QDir(*folder).filePath(fileName);
  // Data goes to the part file first, so a failed download never leaves a half file under the
  // final name.
  const QString partPath = finalPath + QStringLiteral(".part");

  QFile part(partPath);
  Stream stream;
  try {
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw DownloadFailed(noRoom);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(client.get(QNetworkRequest(QUrl(song.songUrl))));
    QNetworkReply* raw = reply.get();
    // The network thread waits for the disk beyond this much, so a fast link never fills memory.
    raw->setReadBufferSize(readAhead);
    // First the head, then each chunk, must come within the limit.
    std::unique_ptr<TimerHandle> quiet;
    // Each call replaces quiet with a new timer, so the limit counts from the latest chunk.
    const auto armQuietLimit = [&] {
      quiet = clock.startTimer(quietLimit, [&stream, raw] {
        stream.timedOut = true;
        raw->abort();
      });
    };
    armQuietLimit();
    // A status other than 200 aborts the reply before any body is written, and readyRead then
    // ignores what arrives.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&stream, raw] {
      const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (status != 200) {
        stream.badStatus = status;
        raw->abort();
        return;
      }
      const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
      if (length.isValid())
        stream.expected = length.toLongLong();
    });
    QObject::connect(raw, &QIODevice::readyRead, raw, [&] {
      if (stream.badStatus)
        return;
      armQuietLimit();
      if (download.cancelled && download.cancelled()) {
        stream.cancelled = true;
        raw->abort();
        return;
      }
      const QByteArray chunk = raw->readAll();
      // The limit is Content-Length when given, else download.largestBytes. With 1000 expected,
      // 900 received and a 200-byte chunk, 1100 > 1000 marks the song too large.
      if (stream.received + chunk.size() > stream.expected.value_or(download.largestBytes)) {
        stream.tooLarge = true;
        raw->abort();
        return;
      }
      if (part.write(chunk) != chunk.size()) {
        stream.fileFailed = true;
        raw->abort();
        return;
      }
      stream.received += chunk.size();
      // Progress is reported only for a known, nonzero length: 500 of 2000 gives 0.25.
      if (stream.expected && *stream.expected > 0 && download.onProgress)
        download.onProgress(static_cast<double>(stream.received) / static_cast<double>(*stream.expected));
    });
    auto finishing = qCoro(raw).waitForFinished();
    co_await std::move(finishing);
    // The timer stops once the reply has ended, so it cannot abort afterwards.
    quiet.reset();
    const bool flushed = part.flush();
    part.close();

    // Asked to stop after the last chunk came: the user removed everything meanwhile, say.
    if (stream.cancelled || (download.cancelled && download.cancelled()))
      throw DownloadCancelled();
    // The order makes the specific cause win. Aborts for a write failure, a timeout or a bad
    // status also set raw->error(), which would otherwise read as no connection.
    if (stream.fileFailed || !flushed)
      throw DownloadFailed(noRoom);
    if (stream.tooLarge)
      throw DownloadFailed(moreThanASong);
    if (stream.timedOut)
      throw DownloadFailed(connectionStopped);
    if (stream.badStatus)
      throw DownloadFailed(QStringLiteral("The server could not send this song (%1).").arg(*stream.badStatus));
    // With 1000 expected and 600 received, the result is cutShort; with nothing received and an
    // error, noConnection below applies.
    const bool shortOfLength = stream.expected && stream.received != *stream.expected;
    if (stream.received > 0 && shortOfLength)
      throw DownloadFailed(cutShort);
    if (raw->error() != QNetworkReply::NoError)
      throw DownloadFailed(noConnection);
    // An empty body still fails, even with status 200 and no error.
    if (stream.received == 0)
      throw DownloadFailed(cutShort);
    // Any earlier file under the final name is removed first, since QFile::rename does not
    // overwrite an existing file.
    QFile::remove(finalPath);
    if (!QFile::rename(partPath, finalPath))
      throw DownloadFailed(noRoom);
  } catch (...) {
    // Any exception, cancellation included, removes the part file and the final file before it is
    // rethrown.
    part.close();
    QFile::remove(partPath);
    QFile::remove(finalPath);
    throw;
  }
  if (download.onProgress)
    download.onProgress(1.0);

  // A cover that fails yields none rather than failing the song.
  auto fetchingCover = downloadThumbnail(client, clock, song, *folder);
  const std::optional<QString> thumbnail = co_await std::move(fetchingCover);
  const DownloadedSong record{song, fileName, thumbnail, stream.received, clock.now().toLocalTime()};
  const auto discardFiles = [&] {
    QFile::remove(finalPath);
    if (thumbnail)
      QFile::remove(QDir(*folder).filePath(*thumbnail));
  };
  // Cancellation is checked again after the cover's wait and removes both files.
  if (download.cancelled && download.cancelled()) {
    discardFiles();
    throw DownloadCancelled();
  }
  try {
    // save puts the record first in the user's index and takes its files off the leftovers list.
    store.save(download.userId, record);
  } catch (const std::exception&) {
    // Files that no list names would only take room: the song is not saved.
    discardFiles();
    throw DownloadFailed(noRoom);
  }
  co_return record;
}

}  // namespace orvane
