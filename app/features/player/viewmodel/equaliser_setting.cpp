/*
 * A state holder for the device's equaliser settings. It loads them from the local songs
 * repository and writes them back. preview() changes the heard state and marks it unsaved, keep()
 * writes the unsaved state once, and set() does both. A kept value that is missing, or that does
 * not parse, yields standard() without overwriting what is stored.
 */
#include "equaliser_setting.h"

#include "features/songs/repositories/songs_local_repository.h"

#include "core/utils/diagnostics.h"

#include <exception>
#include <utility>

namespace orvane {

EqualiserSettings EqualiserSetting::standard()
{
  EqualiserSettings settings;
  // An empty gain list is handed to bands() for the default filters.
  settings.filters = EqualiserSettings::bands({});
  return settings;
}

EqualiserSettings EqualiserSetting::build()
{
  const QJsonValue kept = ref().read(songsLocalRepositoryProvider)->equaliser();
  // Nothing stored yet is the normal first run, so it is not logged.
  if (kept.isUndefined())
    return standard();
  try {
    if (!kept.isObject())
      throw std::invalid_argument("it is not an object");
    // fromJson may throw, and a non-object value is turned into an exception so that both cases go
    // through the same path.
    return EqualiserSettings::fromJson(kept.toObject());
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("The kept equaliser setting does not read, so the equaliser is off: "),
                  QString::fromUtf8(error.what()));
    return standard();
  }
}

void EqualiserSetting::set(const EqualiserSettings& settings)
{
  preview(settings);
  keep();
}

void EqualiserSetting::preview(const EqualiserSettings& settings)
{
  // Equal settings neither notify watchers nor mark anything unsaved.
  if (settings == state())
    return;
  setState(settings);
  unsaved_ = true;
}

void EqualiserSetting::keep()
{
  // The flag is cleared before the save, so a failed save is not tried again. The state already
  // holds the change for this run.
  if (!std::exchange(unsaved_, false))
    return;
  try {
    ref().read(songsLocalRepositoryProvider)->saveEqualiser(state().toJson());
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not remember the equaliser: "), QString::fromUtf8(error.what()));
  }
}

}  // namespace orvane
