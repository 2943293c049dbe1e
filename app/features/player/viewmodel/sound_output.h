#pragma once

#include "core/state/state.h"

#include <QString>

namespace orvane {

// Where this device's sound goes: the output chosen in the sound sheet, remembered by its name,
// and whether it is missing now. A missing output is not forgotten: the system default plays until
// it is back.
struct SoundOutputState {
  QString chosen;        // empty: the system default
  bool missing = false;  // chosen, but not among the outputs the player offers
  // The output the player is given; empty: the system default.
  QString playing() const { return missing ? QString() : chosen; }
  bool operator==(const SoundOutputState&) const = default;
};

// Applies the chosen output to the player as the outputs come and go, and says once per loss that
// the default plays instead. Remembered on this device; a choice that cannot be saved still holds
// for this run, and a kept value that does not read is left as it is, with a line in the log, and
// the system default plays.
class SoundOutput : public state::Holder<SoundOutputState> {
public:
  static inline const QString fellBack =
      QStringLiteral("The chosen sound output is not available; playing on the default one.");

  SoundOutputState build() override;
  // Empty: the system default.
  void choose(const QString& name);

private:
  QString _kept();
  void _follow(const QString& chosen);
};

inline const state::HolderCell<SoundOutput> soundOutputProvider{QStringLiteral("soundOutputProvider"),
                                                                state::Lifetime::KeptAlive};

}  // namespace orvane
