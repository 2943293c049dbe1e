/*
 * A boolean holder for the loudness setting. It is loaded from the local songs repository, and
 * set() changes the state before trying to save it, so a failed save still leaves the setting in
 * effect.
 */
#include "loudness_setting.h"

#include "features/songs/repositories/songs_local_repository.h"

#include "core/utils/diagnostics.h"

#include <exception>

namespace orvane {

bool LoudnessSetting::build() { return ref().read(songsLocalRepositoryProvider)->levelsLoudness(); }

void LoudnessSetting::set(bool on)
{
  // Setting the same value again does not notify watchers and does not write.
  if (on == state())
    return;
  setState(on);
  try {
    ref().read(songsLocalRepositoryProvider)->saveLevelsLoudness(on);
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not remember the loudness setting: "), QString::fromUtf8(error.what()));
  }
}

}  // namespace orvane
