#pragma once

#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <QList>
#include <QString>

namespace orvane {

class PreferencesStore;

// The songs each user of this device played last, kept in the preferences.
class SongsLocalRepository {
public:
  static inline const QString recentSongsKeyPrefix = QStringLiteral("recent_songs_");

  explicit SongsLocalRepository(PreferencesStore& preferences) : preferences_(preferences) {}

  // Most recent first; entries that cannot be read any more are skipped.
  QList<SongModel> getRecentlyPlayed(const QString& userId) const;
  // Replaces the user's list with these songs, in their map form.
  void saveRecentlyPlayed(const QString& userId, const QList<SongModel>& songs);

private:
  PreferencesStore& preferences_;
};

inline const auto songsLocalRepositoryProvider =
    state::ValueCell<SongsLocalRepository>::mustBeOverridden(QStringLiteral("songsLocalRepositoryProvider"));

}  // namespace orvane
