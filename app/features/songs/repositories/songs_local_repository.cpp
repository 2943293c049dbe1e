/*
 * Keeps listening settings in the preferences store. Recent songs are a list of JSON texts, one
 * list per user, and loudness levelling is stored as "on" or "off" text. The equaliser and the
 * sound output go through the store's JSON and string calls under fixed keys.
 */
#include "songs_local_repository.h"

#include "core/network/api_request.h"
#include "core/platform/preferences_store.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

namespace orvane {

QList<SongModel> SongsLocalRepository::getRecentlyPlayed(const QString& userId) const
{
  QList<SongModel> songs;
  // A missing list reads as empty. Each entry is parsed on its own, so a bad entry drops only
  // itself.
  for (const QString& text : preferences_.getStringList(recentSongsKeyPrefix + userId).value_or(QStringList())) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
      continue;
    try {
      songs << SongModel::fromMap(document.object());
    } catch (const std::exception&) {
      // Written by an older version, or damaged: the next write leaves it out.
    }
  }
  return songs;
}

void SongsLocalRepository::saveRecentlyPlayed(const QString& userId, const QList<SongModel>& songs)
{
  QStringList texts;
  for (const SongModel& song : songs)
    texts << QString::fromUtf8(encodeJsonObject(song.toMap()));
  preferences_.setStringList(recentSongsKeyPrefix + userId, texts);
}

bool SongsLocalRepository::levelsLoudness() const
{
  // Any stored value other than "off", including none at all, reads as on.
  return preferences_.getString(levelLoudnessKey) != QStringLiteral("off");
}

void SongsLocalRepository::saveLevelsLoudness(bool on)
{
  preferences_.setString(levelLoudnessKey, on ? QStringLiteral("on") : QStringLiteral("off"));
}

QJsonValue SongsLocalRepository::equaliser() const { return preferences_.getJson(equaliserKey); }

void SongsLocalRepository::saveEqualiser(const QJsonObject& equaliser) { preferences_.setJson(equaliserKey, equaliser); }

QJsonValue SongsLocalRepository::soundOutput() const { return preferences_.getJson(soundOutputKey); }

void SongsLocalRepository::saveSoundOutput(const QString& name) { preferences_.setString(soundOutputKey, name); }

}  // namespace orvane
