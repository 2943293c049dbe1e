#pragma once

#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace orvane {

// The favourite marks changed during this run, over the marks that came with each song record.
// A change of user starts it empty again.
class Favorites : public state::Holder<QHash<QString, bool>> {
public:
  QHash<QString, bool> build() override;

  bool isFavorite(const SongModel& song) const;
  // Changes the mark at once and then on the server; a failure puts it back and gives its
  // message. A second toggle of a song whose change is on its way does nothing.
  QCoro::Task<std::optional<QString>> toggle(SongModel song);

private:
  QSet<QString> onTheirWay_;
};

inline const state::HolderCell<Favorites> favoritesProvider{QStringLiteral("favoritesProvider"),
                                                            state::Lifetime::KeptAlive};

}  // namespace orvane
