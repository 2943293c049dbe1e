#include "playlist_download.h"

#include "downloads.h"

#include "features/auth/viewmodel/current_user_notifier.h"

#include <vector>

namespace orvane {

PlaylistDownloadState PlaylistDownload::build()
{
  // A new user gets a new instance; the old one's workers see it is no longer mounted and stop.
  ref().watch(currentUserProvider);
  return {};
}

QCoro::Task<QString> PlaylistDownload::start(QList<SongModel> songs)
{
  auto alive = keepAlive();
  if (state().running)
    co_return QString();
  auto downloads = ref().readHolder(downloadsProvider);
  downloads_ = downloads;
  removalsOfAllAtStart_ = downloads->removalsOfAll();
  if (!downloads->isSupported())
    co_return QStringLiteral("Downloads are not available here.");
  queue_.clear();
  for (const SongModel& song : songs) {
    if (!downloads->state().isDownloaded(song.id) && !downloads->state().isDownloading(song.id))
      queue_.append(song);
  }
  if (queue_.isEmpty())
    co_return QStringLiteral("Every song of this playlist is already on this device.");
  cancelled_ = false;
  const int total = static_cast<int>(queue_.size());
  setState({true, total, 0, 0});

  // A couple at a time: enough to keep the line busy, never the whole playlist at once.
  std::vector<QCoro::Task<>> workers;
  for (int i = 0; i < std::min(atOnce, total); ++i)
    workers.push_back(worker());
  for (QCoro::Task<>& running : workers)
    co_await running;

  const PlaylistDownloadState ended = state();
  setState({false, ended.total, ended.finished, ended.failed});
  if (cancelled_)
    co_return QStringLiteral("Stopped saving the playlist.");
  if (ended.failed > 0)
    co_return QStringLiteral("%1 of %2 songs could not be saved.").arg(ended.failed).arg(ended.total);
  co_return ended.total == 1 ? QStringLiteral("Saved 1 song on this device.")
                             : QStringLiteral("Saved %1 songs on this device.").arg(ended.total);
}

QCoro::Task<> PlaylistDownload::worker()
{
  // The downloads of the user who started it: once either holder is rebuilt for another user, or
  // everything saved was removed, the rest of the playlist is left alone.
  const std::shared_ptr<Downloads> downloads = downloads_;
  while (!queue_.isEmpty() && !cancelled_) {
    if (!mounted() || !downloads->mounted() || downloads->removalsOfAll() != removalsOfAllAtStart_) {
      cancelled_ = true;
      break;
    }
    const SongModel song = queue_.takeFirst();
    running_.insert(song.id);
    auto downloading = downloads->download(song);
    const std::optional<QString> message = co_await std::move(downloading);
    running_.remove(song.id);
    PlaylistDownloadState next = state();
    ++next.finished;
    // A song cancelled with the playlist is not counted as failed.
    if (message || (!cancelled_ && !downloads->state().isDownloaded(song.id)))
      ++next.failed;
    setState(next);
  }
}

void PlaylistDownload::cancel()
{
  cancelled_ = true;
  if (!downloads_)
    return;
  for (const QString& songId : running_)
    downloads_->cancel(songId);
}

}  // namespace orvane
