#pragma once

#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <QList>
#include <QString>

namespace orvane {

class PreferencesStore;

// What this device keeps about listening, in the preferences: the songs each user played last,
// and whether songs play levelled to one loudness.
class SongsLocalRepository {
public:
  static inline const QString recentSongsKeyPrefix = QStringLiteral("recent_songs_");
  static inline const QString levelLoudnessKey = QStringLiteral("level-loudness");

  explicit SongsLocalRepository(PreferencesStore& preferences) : preferences_(preferences) {}

  // Most recent first; entries that cannot be read any more are skipped.
  QList<SongModel> getRecentlyPlayed(const QString& userId) const;
  // Replaces the user's list with these songs, in their map form.
  void saveRecentlyPlayed(const QString& userId, const QList<SongModel>& songs);
  // On unless turned off. Saving throws std::runtime_error when the preferences cannot be written.
  bool levelsLoudness() const;
  void saveLevelsLoudness(bool on);

private:
  PreferencesStore& preferences_;
};

inline const auto songsLocalRepositoryProvider =
    state::ValueCell<SongsLocalRepository>::mustBeOverridden(QStringLiteral("songsLocalRepositoryProvider"));

}  // namespace orvane
