#include "virtual_clock.h"

#include <QCoreApplication>

#include <algorithm>

namespace orvane::testing {

namespace {

class VirtualTimerHandle final : public TimerHandle {
public:
  explicit VirtualTimerHandle(std::weak_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
  ~VirtualTimerHandle() override
  {
    if (auto flag = cancelled_.lock())
      *flag = true;
  }

private:
  std::weak_ptr<bool> cancelled_;
};

}  // namespace

QDateTime VirtualClock::now() const { return start_.addMSecs(elapsed_.count()); }

std::unique_ptr<TimerHandle> VirtualClock::startTimer(Milliseconds delay, std::function<void()> callback)
{
  auto entry = std::make_shared<Entry>(Entry{elapsed_ + delay, std::move(callback)});
  entries_.push_back(entry);
  // The handle flips the entry's flag through an aliasing pointer that dies with the entry.
  return std::make_unique<VirtualTimerHandle>(std::shared_ptr<bool>(entry, &entry->cancelled));
}

void VirtualClock::advance(Milliseconds duration)
{
  const Milliseconds target = elapsed_ + duration;
  QCoreApplication::processEvents();
  for (;;) {
    std::erase_if(entries_, [](const auto& entry) { return entry->cancelled; });
    auto next = std::min_element(entries_.begin(), entries_.end(),
                                 [](const auto& a, const auto& b) { return a->due < b->due; });
    if (next == entries_.end() || (*next)->due > target)
      break;
    auto entry = *next;  // the callback may cancel or start timers, and may drop its own handle
    entries_.erase(next);
    elapsed_ = entry->due;
    entry->callback();
    QCoreApplication::processEvents();
  }
  elapsed_ = target;
}

std::vector<Milliseconds> VirtualClock::pendingDelays() const
{
  std::vector<Milliseconds> delays;
  for (const auto& entry : entries_) {
    if (!entry->cancelled)
      delays.push_back(entry->due - elapsed_);
  }
  std::sort(delays.begin(), delays.end());
  return delays;
}

}  // namespace orvane::testing
