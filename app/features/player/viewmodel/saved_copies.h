#pragma once

#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace orvane {

// Songs kept on this device: the player opens a saved copy before the stream and shows its cover,
// so a saved song plays offline. The feature that saves songs fills it at start-up.
class SavedCopies {
public:
  virtual ~SavedCopies() = default;

  // The saved audio when its file is there.
  virtual std::optional<QUrl> audioFor(state::CellAccess& cells, const SongModel& song) const = 0;
  // The saved cover when there is one, else the server's.
  virtual QUrl coverFor(state::CellAccess& cells, const SongModel& song) const = 0;
  // Calls onChange whenever what is saved changes, for as long as the caller's cells (a screen's
  // consumer, a holder's build) live.
  virtual void listen(state::CellAccess& cells, std::function<void()> onChange) const = 0;
};

inline const auto savedCopiesProvider = state::ValueCell<SavedCopies>::mustBeOverridden(QStringLiteral("savedCopiesProvider"));

}  // namespace orvane
