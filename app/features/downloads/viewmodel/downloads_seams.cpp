/*
 * Connects the downloads holder to the player, account deletion and song edits. Each piece reads
 * downloadsProvider only when it is called, so it acts on whichever user that holder was last
 * built for.
 */
#include "downloads_seams.h"

#include "downloads.h"

#include <QFile>

namespace orvane {

namespace {

class DownloadedCopies final : public SavedCopies {
public:
  std::optional<QUrl> audioFor(state::CellAccess& cells, const SongModel& song) const override
  {
    // A path is returned only when the file is on disk; a record whose audio is gone gives none.
    const std::optional<QString> path = cells.readHolder(downloadsProvider)->audioPathFor(song.id);
    if (path && QFile::exists(*path))
      return QUrl::fromLocalFile(*path);
    return std::nullopt;
  }

  QUrl coverFor(state::CellAccess& cells, const SongModel& song) const override
  {
    return cells.readHolder(downloadsProvider)->coverFor(song);
  }

  void listen(state::CellAccess& cells, std::function<void()> onChange) const override
  {
    // The old and new states are dropped: listeners only learn that something changed.
    cells.listen(downloadsProvider, [onChange = std::move(onChange)](const auto&, const auto&) { onChange(); });
  }
};

// The ref is held by a shared pointer across the await, so it outlives the removal.
QCoro::Task<> removeAllOfAccount(std::shared_ptr<state::Ref> ref) { co_await ref->readHolder(downloadsProvider)->removeAll(); }

void followEdit(state::Ref& ref, const SongModel& changed)
{
  // Started, not awaited: the saved copies' record follows in its own time.
  ref.readHolder(downloadsProvider)->replaceSong(changed);
}

QCoro::Task<> removeDeleted(std::shared_ptr<state::Ref> ref, QString songId)
{
  co_await ref->readHolder(downloadsProvider)->remove(songId);
}

}  // namespace

AccountDeletedListeners::Listener downloadsAccountListener() { return removeAllOfAccount; }

SongChangeListener downloadsSongListener() { return {followEdit, removeDeleted}; }

std::shared_ptr<SavedCopies> downloadedCopies() { return std::make_shared<DownloadedCopies>(); }

}  // namespace orvane
