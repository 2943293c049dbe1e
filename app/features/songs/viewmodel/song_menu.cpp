/*
 * Builds the song menu. songMenuActions chooses the actions that apply from the song's ownership
 * and sharing and from the device's saved copy. itemOf turns each action into a label, an icon and
 * a danger flag for QML, and SongMenuViewModel hands the chosen action to the song actions cell.
 * Every item and action works on the song last given to setSong. share copies the link itself and
 * reports in a snackbar, while the other actions report through sayOutcome.
 */
#include "song_menu.h"

#include "song_actions.h"

#include "core/platform/service_providers.h"
#include "core/view/say_outcome.h"

#include <QPointer>

namespace orvane {

// The list order is the menu order. The saved-copy entry comes first, only where the device
// supports saved copies, and it is exactly one of remove, cancel or download. Add to playlist
// follows, then the owner's actions. Example: an owned, shared song outside a playlist, with no
// saved-copy support, gives addToPlaylist, stopSharing, edit, share, remove.
QList<SongMenuAction> songMenuActions(const SongModel& song, SavedCopy copy, bool removableFromPlaylist)
{
  QList<SongMenuAction> actions;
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
  // The table is indexed by the action's integer value, so its rows must stay in the enum's order,
  // and a new action needs its row at the matching place.
  static const Look looks[] = {
      {"Download for offline", "download"},   {"Remove download", "download_done"}, {"Cancel download", "close"},
      {"Add to playlist", "playlist_add"},    {"Remove from this playlist", "playlist_remove"},
      {"Edit", "edit"},                       {"Copy share link", "link"},          {"Stop sharing", "link_off"},
      {"Delete", "delete"},
  };
  const Look& look = looks[static_cast<int>(action)];
  // Only remove is marked as danger.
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

QVariantList SongMenuViewModel::items() const
{
  QVariantList items;
  // Saved copies join with downloads; until then the device offers none.
  for (const SongMenuAction action : songMenuActions(song_, SavedCopy{}, removableFromPlaylist_))
    items << itemOf(action);
  return items;
}

void SongMenuViewModel::share() { _share(song_); }

QCoro::Task<> SongMenuViewModel::_share(SongModel song)
{
  // This guards the emit after the wait, because the menu may be destroyed while the link is being
  // created.
  QPointer<SongMenuViewModel> self(this);
  auto actions = cells().read(songActionsProvider);
  auto clipboard = cells().read(clipboardProvider);
  const ShareResult result = co_await actions->share(song);
  // The link is still copied when the menu has gone, since the clipboard service was read before
  // the wait.
  if (result.link)
    clipboard->setText(*result.link);
  if (!self)
    co_return;
  Q_EMIT self->snackbar(result.error ? QStringLiteral("Could not create the link: ") + *result.error
                                     : QStringLiteral("Link copied. Anyone with it can listen."));
}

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
  // A key absent from fields gives nullopt, while a key present with an empty string gives an
  // empty QString, so the two stay distinct in SongChanges.
  const auto field = [&fields](const char* name) -> std::optional<QString> {
    const QVariant value = fields.value(QString::fromLatin1(name));
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
  };
  const SongChanges changes{field("songName"), field("artist"), field("hexCode"), field("lyrics")};
  // The action runs on in the kept-alive song actions; the menu only says how it went.
  sayOutcome(*this, cells().read(songActionsProvider)->edit(song_, changes), QStringLiteral("Song updated"));
}

}  // namespace orvane
