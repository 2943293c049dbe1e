/*
 * Picks the actions a song's menu offers and carries them out. songMenuActions chooses at most one
 * download action, then the playlist and owner actions; itemOf turns each action into a map with
 * its label, icon and danger flag. The view model emits songChanged whenever the downloads state
 * changes, so items() is read again. Actions that finish later hold a QPointer and stay silent
 * once the menu is gone.
 */
#include "song_menu.h"

#include "features/downloads/viewmodel/downloads.h"
#include "features/songs/viewmodel/song_actions.h"

#include "core/platform/service_providers.h"
#include "core/view/say_outcome.h"

#include <QPointer>

namespace orvane {

QList<SongMenuAction> songMenuActions(const SongModel& song, SavedCopy copy, bool removableFromPlaylist)
{
  QList<SongMenuAction> actions;
  // Saved takes precedence over downloading, and nothing download-related is offered when the
  // device has no store.
  if (copy.supported) {
    if (copy.saved)
      actions << SongMenuAction::removeDownload;
    else if (copy.downloading)
      actions << SongMenuAction::cancelDownload;
    else
      actions << SongMenuAction::download;
  }
  actions << SongMenuAction::addToPlaylist;
  if (removableFromPlaylist)
    actions << SongMenuAction::removeFromPlaylist;
  // An owner of a shared song saved on the device, in a removable playlist, gets removeDownload,
  // addToPlaylist, removeFromPlaylist, stopSharing, edit, share and remove; a non-owner on a
  // device without downloads gets only addToPlaylist.
  if (song.isOwner && song.isShared)
    actions << SongMenuAction::stopSharing;
  if (song.isOwner)
    actions << SongMenuAction::edit << SongMenuAction::share << SongMenuAction::remove;
  return actions;
}

namespace {

QVariantMap itemOf(SongMenuAction action)
{
  struct Look {
    const char* label;
    const char* icon;
  };
  static const Look looks[] = {
      {"Download for offline", "download"},   {"Remove download", "download_done"}, {"Cancel download", "close"},
      {"Add to playlist", "playlist_add"},    {"Remove from this playlist", "playlist_remove"},
      {"Edit", "edit"},                       {"Copy share link", "link"},          {"Stop sharing", "link_off"},
      {"Delete", "delete"},
  };
  // The table is indexed by the action's integer value, so its entries must stay in the order of
  // the SongMenuAction values.
  const Look& look = looks[static_cast<int>(action)];
  // Only the delete action is marked as danger.
  return {{QStringLiteral("action"), static_cast<int>(action)},
          {QStringLiteral("label"), QString::fromUtf8(look.label)},
          {QStringLiteral("icon"), QString::fromUtf8(look.icon)},
          {QStringLiteral("danger"), action == SongMenuAction::remove}};
}

}  // namespace

void SongMenuViewModel::setSong(const QVariant& song)
{
  song_ = song.value<SongModel>();
  Q_EMIT songChanged();
}

// Without this, the Download, Cancel and Remove items would not follow a download that starts,
// ends or is removed while the menu is open.
void SongMenuViewModel::onAttached() { cells().watch(downloadsProvider, [this] { Q_EMIT songChanged(); }); }

QVariantList SongMenuViewModel::items()
{
  QVariantList items;
  auto downloads = cells().readHolder(downloadsProvider);
  const DownloadsState saved = downloads->state();
  const SavedCopy copy{downloads->isSupported(), saved.isDownloaded(song_.id), saved.isDownloading(song_.id)};
  for (const SongMenuAction action : songMenuActions(song_, copy, removableFromPlaylist_))
    items << itemOf(action);
  return items;
}

void SongMenuViewModel::share() { _share(song_); }

QCoro::Task<> SongMenuViewModel::_share(SongModel song)
{
  // The view model may be destroyed while the share is awaited, so it is reached afterwards only
  // through self.
  QPointer<SongMenuViewModel> self(this);
  auto actions = cells().read(songActionsProvider);
  auto clipboard = cells().read(clipboardProvider);
  const ShareResult result = co_await actions->share(song);
  // The clipboard is read before the await, so the link is copied even when the menu has closed.
  if (result.link)
    clipboard->setText(*result.link);
  if (!self)
    co_return;
  Q_EMIT self->snackbar(result.error ? QStringLiteral("Could not create the link: ") + *result.error
                                     : QStringLiteral("Link copied. Anyone with it can listen."));
}

void SongMenuViewModel::download() { _download(song_); }

QCoro::Task<> SongMenuViewModel::_download(SongModel song)
{
  QPointer<SongMenuViewModel> self(this);
  Q_EMIT snackbar(QStringLiteral("Downloading \"%1\"...").arg(song.songName));
  auto downloads = cells().readHolder(downloadsProvider);
  auto downloading = downloads->download(song);
  const std::optional<QString> message = co_await std::move(downloading);
  // The download runs on in the kept-alive holder; a menu that went away says nothing.
  if (!self)
    co_return;
  // None with no saved copy means the download was cancelled, so nothing is said; none for a song
  // already saved still says it is saved.
  if (message)
    Q_EMIT self->snackbar(*message);
  else if (downloads->state().isDownloaded(song.id))
    Q_EMIT self->snackbar(QStringLiteral("Saved on this device"));
}

void SongMenuViewModel::removeDownload()
{
  QPointer<SongMenuViewModel> self(this);
  // The removal task is not awaited; the snackbar waits for it and is skipped when the menu has
  // closed.
  cells().readHolder(downloadsProvider)->remove(song_.id).then([self] {
    if (self)
      Q_EMIT self->snackbar(QStringLiteral("Removed from this device"));
  });
}

void SongMenuViewModel::cancelDownload() { cells().readHolder(downloadsProvider)->cancel(song_.id); }

void SongMenuViewModel::stopSharing()
{
  sayOutcome(*this, cells().read(songActionsProvider)->stopSharing(song_), QStringLiteral("The link no longer works"));
}

void SongMenuViewModel::remove()
{
  sayOutcome(*this, cells().read(songActionsProvider)->remove(song_), QStringLiteral("Song deleted"));
}

void SongMenuViewModel::saveChanges(const QVariantMap& fields)
{
  // A key missing from fields gives none, and a key that is present gives its text, even when that
  // text is empty.
  const auto field = [&fields](const char* name) -> std::optional<QString> {
    const QVariant value = fields.value(QString::fromLatin1(name));
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
  };
  const SongChanges changes{field("songName"), field("artist"), field("hexCode"), field("lyrics")};
  // The action runs on in the kept-alive song actions; the menu only says how it went.
  sayOutcome(*this, cells().read(songActionsProvider)->edit(song_, changes), QStringLiteral("Song updated"));
}

}  // namespace orvane
