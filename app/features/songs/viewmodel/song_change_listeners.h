#pragma once

#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvane {

// A feature that keeps copies of song records (saved copies, the player's song and queue,
// playlists) registers here at start-up, so an edit or deletion the server accepted reaches it
// without songs knowing it.
struct SongChangeListener {
  // Gets the new record; whatever it starts runs in its own time.
  std::function<void(state::Ref&, const SongModel& changed)> edited;
  // Awaited one after another, in the order of registration.
  std::function<QCoro::Task<>(std::shared_ptr<state::Ref>, QString songId)> deleted;
};

class SongChangeListeners {
public:
  void add(SongChangeListener listener) { listeners_.push_back(std::move(listener)); }
  const std::vector<SongChangeListener>& all() const { return listeners_; }

private:
  std::vector<SongChangeListener> listeners_;
};

inline const auto songChangeListenersProvider =
    state::ValueCell<SongChangeListeners>::mustBeOverridden(QStringLiteral("songChangeListenersProvider"));

}  // namespace orvane
