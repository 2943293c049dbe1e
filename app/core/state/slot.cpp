/*
 * Drives a cell instance through its builds, each of which runs in a fresh Generation; ending a
 * generation runs its dispose callbacks and drops its subscriptions. ensureBuilt, invalidate and
 * rebuild end the current generation before another starts, while dispose ends it for good,
 * deactivates subscribers, clears the state and calls the forget hook. Dropping a subscription
 * token erases that subscriber and queues a deferred check that disposes a slot that is not kept
 * alive once nobody subscribes.
 */
#include "slot.h"

#include "errors.h"
#include "ref.h"

#include <QTimer>

#include <algorithm>

namespace orvane::state {

Generation::Generation(SlotBase& slot) : ref(std::make_unique<Ref>(slot, *this)) {}

Generation::~Generation() = default;

void Generation::end()
{
  // Ending twice is harmless: the second call finds mounted false and returns.
  if (!mounted)
    return;
  mounted = false;
  // Callbacks are taken out after mounted turns false, so one that registers another through the
  // Ref has it run at once instead of appending to the list being walked.
  const auto callbacks = std::exchange(disposeCallbacks, {});
  for (const auto& callback : callbacks)
    callback();
  subscriptions.clear();
}

SlotBase::SlotBase(Container& container, QString name, bool keepAlive)
    : container_(container), name_(std::move(name)), keepAlive_(keepAlive)
{
}

SlotBase::~SlotBase()
{
  if (generation_)
    generation_->end();
}

bool SlotBase::hasSubscribers() const
{
  return std::any_of(subscribers_.begin(), subscribers_.end(),
                     [](const auto& entry) { return entry->active; });
}

void SlotBase::startGeneration()
{
  generation_ = std::make_shared<Generation>(*this);
}

void SlotBase::ensureBuilt()
{
  if (disposed_)
    throw ProgrammingFault(name_ + QStringLiteral(" was used after it was disposed"));
  if (built_)
    return;
  built_ = true;
  startGeneration();
  try {
    build();
  } catch (...) {
    // A failed build leaves the slot unbuilt with its generation ended, so the next use builds
    // again.
    built_ = false;
    generation_->end();
    throw;
  }
  // A slot built only for a one-off read is queued for disposal.
  if (!keepAlive_ && !hasSubscribers())
    scheduleDisposalCheck();
}

void SlotBase::invalidate()
{
  if (!built_ || disposed_)
    return;
  generation_->end();
  built_ = false;
  // Without subscribers the new build waits for the next ensureBuilt.
  if (hasSubscribers())
    ensureBuilt();
}

void SlotBase::rebuild()
{
  if (disposed_)
    return;
  if (built_)
    generation_->end();
  built_ = false;
  ensureBuilt();
}

void SlotBase::dispose()
{
  if (disposed_)
    return;
  disposed_ = true;
  if (generation_)
    generation_->end();
  for (auto& entry : subscribers_)
    entry->active = false;
  subscribers_.clear();
  clearState();
  auto self = shared_from_this();  // forgetting drops the container's reference
  if (forget_)
    forget_();
}

std::shared_ptr<void> SlotBase::subscribe(std::function<void(const void*, const void*)> onChange)
{
  auto entry = std::make_shared<SubscriberEntry>(SubscriberEntry{true, std::move(onChange)});
  subscribers_.push_back(entry);
  std::weak_ptr<SlotBase> weakSelf = weak_from_this();
  // The token's deleter ends the subscription; a dropped cell may then have lost its last user.
  return std::shared_ptr<void>(nullptr, [weakSelf, entry](void*) {
    entry->active = false;
    if (auto self = weakSelf.lock()) {
      std::erase(self->subscribers_, entry);
      self->scheduleDisposalCheck();
    }
  });
}

void SlotBase::scheduleDisposalCheck()
{
  if (keepAlive_ || disposed_ || disposalCheckQueued_)
    return;
  disposalCheckQueued_ = true;
  // Deferred, so that a watcher replaced within the same update keeps this instance.
  QTimer::singleShot(0, [weakSelf = weak_from_this()] {
    if (auto self = weakSelf.lock()) {
      self->disposalCheckQueued_ = false;
      if (!self->hasSubscribers())
        self->dispose();
    }
  });
}

void SlotBase::notify(const void* previous, const void* next)
{
  const auto subscribers = subscribers_;  // callbacks may subscribe or unsubscribe
  for (const auto& entry : subscribers) {
    if (entry->active)
      entry->onChange(previous, next);
  }
}

}  // namespace orvane::state
