#pragma once

#include "core/state/state.h"

namespace orvane {

// "Level loudness": whether songs play at a gain toward one loudness. Remembered on this device;
// a change that cannot be saved still holds for this run.
class LoudnessSetting : public state::Holder<bool> {
public:
  bool build() override;
  void set(bool on);
};

inline const state::HolderCell<LoudnessSetting> loudnessSettingProvider{QStringLiteral("loudnessSettingProvider"),
                                                                        state::Lifetime::KeptAlive};

}  // namespace orvane
