#include "sleep_timer.h"

#include "current_song.h"

#include "features/auth/viewmodel/session_bound.h"

namespace orvane {

SleepTimerState SleepTimer::build()
{
  ref().onDispose([this] { timer_.reset(); });
  startOverWithEachSession(ref());
  return {};
}

void SleepTimer::start(Milliseconds duration)
{
  auto clock = ref().read(state::clockProvider);
  timer_ = clock->startTimer(duration, [this] { _expire(); });
  setState({clock->now().addMSecs(duration.count()).toLocalTime(), false});
}

void SleepTimer::startAfterSong()
{
  timer_.reset();
  setState({std::nullopt, true});
}

void SleepTimer::cancel()
{
  timer_.reset();
  setState({});
}

bool SleepTimer::consumeEndOfSong()
{
  if (!state().afterSong)
    return false;
  setState({});
  return true;
}

void SleepTimer::_expire()
{
  // The spent timer stays until the next start replaces it: it is still running this call.
  setState({});
  // Pausing while nothing plays changes nothing.
  ref().readHolder(currentSongProvider)->pause();
}

}  // namespace orvane
