#pragma once

#include "cells.h"
#include "ref.h"
#include "state_slot.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace orvane::state {

template <class H, class Base> class HolderSlotBase;

// What holders of both kinds have: their build's Ref, mounted, their key and their state.
template <class S, class K>
class HolderCore {
public:
  using Key = K;
  using State = S;
  virtual ~HolderCore() = default;

  // True while this holder belongs to the live build of its cell.
  bool mounted() const { return generation_ && generation_->mounted; }
  Ref& ref() { return *generation_->ref; }
  const K& key() const { return key_; }

  S state() const { return *slot_->current(); }
  // Replaces the state; a holder that is no longer mounted changes nothing.
  void setState(S next)
  {
    if (mounted())
      slot_->replaceState(std::move(next));
  }

  // Taken first by an operation that waits, so the holder outlives every wait.
  std::shared_ptr<void> keepAlive() const { return self_.lock(); }

private:
  template <class, class> friend class HolderSlotBase;

  void attach(std::shared_ptr<StateSlot<S>> slot, std::shared_ptr<Generation> generation, K key,
              std::weak_ptr<void> self)
  {
    slot_ = std::move(slot);
    generation_ = std::move(generation);
    key_ = std::move(key);
    self_ = std::move(self);
  }

  std::shared_ptr<StateSlot<S>> slot_;
  std::shared_ptr<Generation> generation_;
  K key_{};
  std::weak_ptr<void> self_;
};

// Base of the holders of holder cells: build() gives the first state.
template <class S, class K = NoKey>
class Holder : public HolderCore<S, K> {
public:
  virtual S build() = 0;
};

// Base of the holders of async holder cells: the state is a Loadable of V and build() is a
// coroutine.
template <class V, class K = NoKey>
class AsyncHolder : public HolderCore<Loadable<V>, K> {
public:
  using Value = V;
  virtual QCoro::Task<V> build() = 0;
};

}  // namespace orvane::state
