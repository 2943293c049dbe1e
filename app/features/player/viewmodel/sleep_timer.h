#pragma once

#include "core/state/state.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace orvane {

class TimerHandle;

// Off is (none, false); the two settings never hold at once.
struct SleepTimerState {
  std::optional<QDateTime> endsAt;  // playback pauses then
  bool afterSong = false;           // playback stops when the current song ends
  bool isOn() const { return endsAt.has_value() || afterSong; }
  bool operator==(const SleepTimerState&) const = default;
};

// Pauses playback at a chosen time, or stops it at the end of the current song (the play queue
// asks at every song end). It ends with the session of the user who set it.
class SleepTimer : public state::Holder<SleepTimerState> {
public:
  SleepTimerState build() override;

  void start(Milliseconds duration);
  void startAfterSong();
  void cancel();
  // True, once, when playback is to stop at this song end; the setting is spent then.
  bool consumeEndOfSong();

private:
  void _expire();

  std::unique_ptr<TimerHandle> timer_;
};

inline const state::HolderCell<SleepTimer> sleepTimerProvider{QStringLiteral("sleepTimerProvider"),
                                                              state::Lifetime::KeptAlive};

}  // namespace orvane
