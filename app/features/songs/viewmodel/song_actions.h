#pragma once

#include "features/songs/model/song_changes.h"
#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvane {

// A share link, or the message of why there is none.
struct ShareResult {
  std::optional<QString> error;
  std::optional<QString> link;
};

// Edit, delete, share and stop sharing a song. Once the server agreed, every other place that
// keeps a copy of the song gets the new record (or loses the song) and the song lists load again;
// kept alive, so this also happens when the menu or dialog that asked has closed. Each returns the
// failure's message, or none on success.
class SongActions {
public:
  explicit SongActions(std::shared_ptr<state::Ref> ref) : ref_(std::move(ref)) {}

  QCoro::Task<std::optional<QString>> edit(SongModel song, SongChanges changes);
  QCoro::Task<std::optional<QString>> remove(SongModel song);
  QCoro::Task<ShareResult> share(SongModel song);
  QCoro::Task<std::optional<QString>> stopSharing(SongModel song);

private:
  std::shared_ptr<state::Ref> ref_;
};

inline const state::ValueCell<SongActions> songActionsProvider{
    QStringLiteral("songActionsProvider"), state::Lifetime::KeptAlive,
    [](state::Ref& ref) { return std::make_shared<SongActions>(ref.share()); }};

}  // namespace orvane
