#pragma once

#include "features/player/model/equaliser_settings.h"

#include "core/state/state.h"

namespace orvane {

// This device's equaliser. Remembered on this device and never sent to another; a change that
// cannot be saved still holds for this run. A kept value that does not read is left as it is,
// with a line in the log, and the equaliser is off.
class EqualiserSetting : public state::Holder<EqualiserSettings> {
public:
  // Off, with the ten bands flat.
  static EqualiserSettings standard();

  EqualiserSettings build() override;
  void set(const EqualiserSettings& settings);
  // Heard at once, saved by keep(): a slider's drag changes the sound at every step, and saving
  // the whole preferences file each time would only wear the disk.
  void preview(const EqualiserSettings& settings);
  void keep();

private:
  bool unsaved_ = false;
};

inline const state::HolderCell<EqualiserSetting> equaliserSettingProvider{QStringLiteral("equaliserSettingProvider"),
                                                                          state::Lifetime::KeptAlive};

}  // namespace orvane
