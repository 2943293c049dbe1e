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
};

inline const state::HolderCell<EqualiserSetting> equaliserSettingProvider{QStringLiteral("equaliserSettingProvider"),
                                                                          state::Lifetime::KeptAlive};

}  // namespace orvane
