/*
 * Toggles a song's favourite mark for a screen and, if the change fails, shows the message in that
 * screen's snackbar.
 */
#include "favorite_toggle.h"

#include "favorites.h"

#include "core/view/view_model.h"

#include <QPointer>

namespace orvane {

QCoro::Task<> toggleFavoriteOn(ViewModel& screen, std::shared_ptr<Favorites> favorites, SongModel song)
{
  // Becomes null if the screen is destroyed during the await, so no message goes to a screen that
  // is gone.
  QPointer<ViewModel> shown(&screen);
  const std::optional<QString> failure = co_await favorites->toggle(song);
  if (failure && shown)
    Q_EMIT shown->snackbar(QStringLiteral("Could not change the favorite: ") + *failure);
}

}  // namespace orvane
