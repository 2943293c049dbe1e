#pragma once

#include "container.h"

#include <functional>
#include <memory>

namespace orvane::state {

// The operations on cells shared by Ref (inside cells and holders) and Consumer (view-models):
// watch, read, read the holder, listen, invalidate and refresh.
class CellAccess {
public:
  virtual ~CellAccess() = default;

  template <class Cell>
  auto read(const Cell& cell)
  {
    requireUsable();
    return container_.read(cell);
  }

  template <class Cell>
  auto readHolder(const Cell& cell)
  {
    requireUsable();
    return container_.readHolder(cell);
  }

  // Calls callback(previous, next) on every change of the cell, without rebuilding the caller.
  template <class Cell, class Callback>
  void listen(const Cell& cell, Callback callback)
  {
    requireUsable();
    auto slot = container_.slotFor(bind(cell));
    slot->ensureBuilt();
    using State = typename std::remove_cvref_t<decltype(*slot)>::State;
    keep(slot->subscribe([callback = std::move(callback)](const void* previous, const void* next) {
      callback(*static_cast<const State*>(previous), *static_cast<const State*>(next));
    }));
  }

  template <class Cell>
  void invalidate(const Cell& cell)
  {
    requireUsable();
    container_.invalidate(cell);
  }

  template <class Decl>
  void invalidateAll(const Decl& declaration)
  {
    requireUsable();
    container_.invalidateAll(declaration);
  }

  // Invalidates the cell and reads its new state at once.
  template <class Cell>
  auto refresh(const Cell& cell)
  {
    invalidate(cell);
    return read(cell);
  }

  Container& container() { return container_; }

protected:
  explicit CellAccess(Container& container) : container_(container) {}

  // Subscribes with reaction and returns the current state.
  template <class Cell>
  auto watchWith(const Cell& cell, std::function<void()> reaction)
  {
    requireUsable();
    auto slot = container_.slotFor(bind(cell));
    slot->ensureBuilt();
    keep(slot->subscribe([reaction = std::move(reaction)](const void*, const void*) { reaction(); }));
    return slot->state();
  }

  virtual void requireUsable() const {}
  virtual void keep(std::shared_ptr<void> subscription) = 0;

  Container& container_;
};

}  // namespace orvane::state
