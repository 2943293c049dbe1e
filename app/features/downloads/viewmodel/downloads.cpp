#include "downloads.h"

#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/downloads/repositories/song_downloader.h"

#include "core/constants/server_constats.h"
#include "core/utils/diagnostics.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

const QString notAvailable = QStringLiteral("Downloads are not available here.");
const QString stillSaving = QStringLiteral("This song is still being saved. Try again in a moment.");

// The saved files are already changed when the list of them cannot be written (a full disk, a
// read-only home): the change stands for this run, and the log says why it may not after one.
template <class Write>
void writeIndex(Write write)
{
  try {
    write();
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not write the list of saved songs: "), QString::fromUtf8(error.what()));
  }
}

}  // namespace

bool DownloadsState::isDownloaded(const QString& songId) const
{
  return std::any_of(items.begin(), items.end(), [&](const DownloadedSong& item) { return item.song.id == songId; });
}

bool DownloadsState::isDownloading(const QString& songId) const
{
  return std::any_of(active.begin(), active.end(), [&](const auto& entry) { return entry.first == songId; });
}

DownloadsState Downloads::build()
{
  storage_ = ref().watch(downloadsStorageProvider);
  const auto user = ref().watch(currentUserProvider);
  // Saved per server and account: another server's account of the same id has other songs.
  if (user.value() && *user.value())
    userId_ = ServerConstats::scopedToServer((*user.value())->id);
  if (!storage_ || !userId_)
    return {};
  return {storage_->list(*userId_), {}};
}

std::optional<DownloadedSong> Downloads::itemFor(const QString& songId) const
{
  if (!storage_ || !userId_)
    return std::nullopt;
  for (const DownloadedSong& item : state().items) {
    if (item.song.id == songId)
      return item;
  }
  return std::nullopt;
}

std::optional<QString> Downloads::audioPathFor(const QString& songId) const
{
  const std::optional<DownloadedSong> item = itemFor(songId);
  return item ? storage_->audioFile(*userId_, *item) : std::nullopt;
}

std::optional<QString> Downloads::thumbnailPathFor(const QString& songId) const
{
  const std::optional<DownloadedSong> item = itemFor(songId);
  return item ? storage_->thumbnailFile(*userId_, *item) : std::nullopt;
}

QUrl Downloads::coverFor(const SongModel& song) const
{
  const std::optional<QString> saved = thumbnailPathFor(song.id);
  return saved && QFile::exists(*saved) ? QUrl::fromLocalFile(*saved) : QUrl(song.thumbnailUrl);
}

void Downloads::setProgress(const SongModel& song, double progress)
{
  // Reports come with every chunk; the screens show whole percents, so only those are told.
  const auto percent = [](double value) { return static_cast<int>(std::floor(value * 100)); };
  DownloadsState next = state();
  bool changed = false;
  for (auto& [songId, active] : next.active) {
    if (songId == song.id && percent(active.progress) != percent(progress)) {
      active.progress = progress;
      changed = true;
    }
  }
  if (changed)
    setState(next);
}

QCoro::Task<std::optional<QString>> Downloads::download(SongModel song)
{
  auto alive = keepAlive();
  // A holder of an earlier user (its operation still running elsewhere) starts nothing new.
  if (!storage_ || !userId_ || !mounted())
    co_return notAvailable;
  if (state().isDownloaded(song.id) || state().isDownloading(song.id))
    co_return std::nullopt;
  // A download started before the user signed out and in again runs on, outside this state.
  if (!storage_->beginSaving(*userId_, song.id))
    co_return stillSaving;
  const auto endSaving = qScopeGuard([storage = storage_, userId = *userId_, songId = song.id] {
    storage->endSaving(userId, songId);
  });
  cancelRequests_.remove(song.id);
  DownloadsState started = state();
  started.active.append({song.id, ActiveDownload{song, 0}});
  setState(started);

  // The store and user of this build go along: a later build may have others.
  const std::shared_ptr<DownloadsStorage> storage = storage_;
  const QString userId = *userId_;
  SongDownload request{[this, id = song.id] { return cancelRequests_.contains(id); },
                       [this, song](double progress) {
                         if (mounted())
                           setProgress(song, progress);
                       },
                       song, userId};
  std::optional<QString> message;
  bool saved = false;
  try {
    auto downloading = downloadSong(*ref().read(downloadClientProvider), *ref().read(state::clockProvider), *storage, request);
    co_await std::move(downloading);
    saved = true;
  } catch (const DownloadCancelled&) {
  } catch (const DownloadFailed& failure) {
    message = failure.message();
  } catch (...) {
    message = QStringLiteral("Could not download this song.");
  }
  cancelRequests_.remove(song.id);
  if (mounted()) {
    DownloadsState ended = state();
    ended.active.removeIf([&](const auto& entry) { return entry.first == song.id; });
    if (saved)
      ended.items = storage->list(userId);
    setState(ended);
  }
  co_return message;
}

void Downloads::cancel(const QString& songId)
{
  if (state().isDownloading(songId))
    cancelRequests_.insert(songId);
}

QCoro::Task<> Downloads::remove(QString songId)
{
  if (!storage_ || !userId_)
    co_return;
  writeIndex([&] { storage_->remove(*userId_, songId); });
  DownloadsState next = state();
  next.items.removeIf([&](const DownloadedSong& item) { return item.song.id == songId; });
  setState(next);
}

QCoro::Task<> Downloads::removeAll()
{
  if (!storage_ || !userId_)
    co_return;
  // The running downloads stop first, and the playlists being saved: their files live in the
  // folder that goes.
  ++removalsOfAll_;
  for (const auto& [songId, active] : state().active)
    cancelRequests_.insert(songId);
  writeIndex([&] { storage_->removeAll(*userId_); });
  DownloadsState next = state();
  next.items.clear();
  setState(next);
}

QCoro::Task<> Downloads::replaceSong(SongModel song)
{
  if (!storage_ || !userId_)
    co_return;
  for (const DownloadedSong& item : state().items) {
    if (item.song.id != song.id)
      continue;
    DownloadedSong record = item;
    record.song = song;
    writeIndex([&] { storage_->replaceSong(*userId_, record); });
  }
  DownloadsState next = state();
  for (DownloadedSong& item : next.items) {
    if (item.song.id == song.id)
      item.song = song;
  }
  setState(next);
}

}  // namespace orvane
