#pragma once

#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace orvane {

class PreferencesStore;

// What this device keeps about listening, in the preferences: the songs each user played last,
// whether songs play levelled to one loudness, the equaliser and the sound output.
class SongsLocalRepository {
public:
  static inline const QString recentSongsKeyPrefix = QStringLiteral("recent_songs_");
  static inline const QString levelLoudnessKey = QStringLiteral("level-loudness");
  static inline const QString equaliserKey = QStringLiteral("equaliser");
  static inline const QString soundOutputKey = QStringLiteral("sound_output");

  explicit SongsLocalRepository(PreferencesStore& preferences) : preferences_(preferences) {}

  // Most recent first; entries that cannot be read any more are skipped.
  QList<SongModel> getRecentlyPlayed(const QString& userId) const;
  // Replaces the user's list with these songs, in their map form.
  void saveRecentlyPlayed(const QString& userId, const QList<SongModel>& songs);
  // On unless turned off. Saving throws std::runtime_error when the preferences cannot be written.
  bool levelsLoudness() const;
  void saveLevelsLoudness(bool on);
  // The equaliser as kept (other tools may write it too); undefined when there is none. Saving
  // throws like saveLevelsLoudness.
  QJsonValue equaliser() const;
  void saveEqualiser(const QJsonObject& equaliser);
  // The chosen output's name as kept; undefined when none was chosen. Saving throws like
  // saveLevelsLoudness.
  QJsonValue soundOutput() const;
  void saveSoundOutput(const QString& name);

private:
  PreferencesStore& preferences_;
};

inline const auto songsLocalRepositoryProvider =
    state::ValueCell<SongsLocalRepository>::mustBeOverridden(QStringLiteral("songsLocalRepositoryProvider"));

}  // namespace orvane
