/*
 * Two share actions for a screen. copyPlaylistLink asks the playlists holder for a public link,
 * copies it and reports on the screen's snackbar. stopSharingPlaylist hands the holder's result to
 * sayOutcome with its success text.
 */
#include "playlist_share_flows.h"

#include "playlists.h"

#include "core/platform/clipboard.h"
#include "core/view/say_outcome.h"
#include "core/view/view_model.h"

#include <QPointer>

namespace orvane {

QCoro::Task<> copyPlaylistLink(ViewModel& screen, std::shared_ptr<Playlists> playlists, std::shared_ptr<Clipboard> clipboard,
                               QString playlistId)
{
  // The screen is held by reference and may be destroyed while the request runs; the QPointer
  // turns null then, and the flow ends without touching it.
  QPointer<ViewModel> shown(&screen);
  const PlaylistShared shared = co_await playlists->share(playlistId);
  if (!shown)
    co_return;
  if (shared.error) {
    Q_EMIT shown->snackbar(QStringLiteral("Could not create the link: ") + *shared.error);
    co_return;
  }
  clipboard->setText(*shared.url);
  Q_EMIT shown->snackbar(QStringLiteral("Link copied. Anyone with it can listen."));
}

QCoro::Task<> stopSharingPlaylist(ViewModel& screen, std::shared_ptr<Playlists> playlists, QString playlistId)
{
  auto stopping = playlists->stopSharing(playlistId);
  co_await sayOutcome(screen, std::move(stopping), QStringLiteral("The link no longer works"));
}

}  // namespace orvane
