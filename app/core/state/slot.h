#pragma once

#include "loadable.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace orvane::state {

class Container;
class Ref;
class SlotBase;

// One build of a cell. It ends (is no longer mounted) when the cell is rebuilt or disposed; its
// dispose callbacks and subscriptions end with it. Its Ref lives as long as the generation, so a
// coroutine that keeps the generation (or its holder) alive can keep using the Ref.
struct Generation : std::enable_shared_from_this<Generation> {
  explicit Generation(SlotBase& slot);
  ~Generation();

  bool mounted = true;
  std::vector<std::function<void()>> disposeCallbacks;
  std::vector<std::shared_ptr<void>> subscriptions;  // on the cells this build watches or listens to
  std::unique_ptr<Ref> ref;

  void end();
};

// One subscriber of a slot: a watching cell, a listener or a consumer. The slot calls it with the
// states before and after a change.
struct SubscriberEntry {
  bool active = true;
  std::function<void(const void* previous, const void* next)> onChange;
};

// The part of a cell instance that does not depend on its state type.
class SlotBase : public std::enable_shared_from_this<SlotBase> {
public:
  SlotBase(Container& container, QString name, bool keepAlive);
  virtual ~SlotBase();

  const QString& name() const { return name_; }
  bool isBuilt() const { return built_; }
  bool hasSubscribers() const;

  // Builds on first use and again after an invalidation.
  void ensureBuilt();
  // Discards the state; rebuilds at once while anything watches or listens, else on next use.
  void invalidate();
  // Rebuilds now, whether or not anything listens.
  void rebuild();
  // Ends the instance for good and removes it from its container.
  void dispose();

  // Subscribes; the returned token keeps the subscription, dropping it unsubscribes.
  std::shared_ptr<void> subscribe(std::function<void(const void*, const void*)> onChange);
  // A dropped cell that nothing uses any more goes after the current piece of work.
  void scheduleDisposalCheck();

  // How the slot removes itself from its container when disposed.
  void setForget(std::function<void()> forget) { forget_ = std::move(forget); }

  Container& container() { return container_; }
  const std::shared_ptr<Generation>& generation() const { return generation_; }

protected:
  // Runs the creation function or build step for the current generation.
  virtual void build() = 0;
  // Drops what belongs to the state after the instance ended for good.
  virtual void clearState() = 0;
  void notify(const void* previous, const void* next);

private:
  void startGeneration();

  Container& container_;
  QString name_;
  bool keepAlive_;
  bool built_ = false;
  bool disposed_ = false;
  bool disposalCheckQueued_ = false;
  std::function<void()> forget_;
  std::shared_ptr<Generation> generation_;
  std::vector<std::shared_ptr<SubscriberEntry>> subscribers_;
};

}  // namespace orvane::state
