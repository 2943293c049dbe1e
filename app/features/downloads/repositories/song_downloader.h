#pragma once

#include "downloads_storage.h"

#include "core/time/clock.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

class QNetworkAccessManager;

namespace orvane {

// A download that failed, with the words for the user.
class DownloadFailed : public std::runtime_error {
public:
  explicit DownloadFailed(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// The download was stopped by its caller; nothing to say.
class DownloadCancelled : public std::runtime_error {
public:
  DownloadCancelled() : std::runtime_error("download cancelled") {}
};

struct SongDownload {
  std::function<bool()> cancelled;
  std::function<void(double)> onProgress;
  SongModel song;
  QString userId;
  // A reply that announces no length (chunked) stops here: far past what a server takes for a
  // song (200 MB unless its owner raises it), short of filling the disk.
  qint64 largestBytes = 2LL * 1024 * 1024 * 1024;
};

// Streams the song's audio to a ".part" file in the user's folder, moves it into place when it
// is whole, saves the cover beside it when there is one, and records the song in the index.
// Throws DownloadFailed, DownloadCancelled or std::invalid_argument (ids that are no plain
// names); a failure leaves neither the part file nor the audio file behind.
QCoro::Task<DownloadedSong> downloadSong(QNetworkAccessManager& client, Clock& clock, DownloadsStorage& store,
                                         SongDownload download);

// The extension of the address's last path segment, lower-cased, when it is a dot and one to
// five letters or digits; otherwise the fallback.
QString extensionOf(const QString& address, const QString& fallback);

}  // namespace orvane
