#pragma once

#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <QList>

namespace orvane {

// The last songs the signed-in user played, most recent first, kept on the device per user.
// Every operation does nothing while no one is signed in.
class RecentlyPlayed : public state::Holder<QList<SongModel>> {
public:
  static constexpr qsizetype maxSongs = 6;

  QList<SongModel> build() override;

  void add(const SongModel& song);
  void remove(const QString& songId);
  // An edited record takes the place of the old one.
  void replace(const SongModel& song);

private:
  void _save(const QList<SongModel>& songs);
  std::optional<QString> _userId();
};

inline const state::HolderCell<RecentlyPlayed> recentlyPlayedProvider{QStringLiteral("recentlyPlayedProvider"),
                                                                      state::Lifetime::KeptAlive};

}  // namespace orvane
