/*
 * Gives each kind of cell declaration its concrete slot, whose build runs in the current
 * generation and hands the result to StateSlot or AsyncSlot. Value slots take a container override
 * in place of the creation function when there is one. Stream slots pass a StreamSink that
 * forwards events only while its generation is mounted. Holder slots make a new holder per build,
 * attached to the slot, generation and key, so holders of older builds see mounted() false and
 * their setState changes nothing.
 */
#pragma once

#include "async_slot.h"
#include "holder.h"

namespace orvane::state {

template <class T, class K>
class ValueSlot final : public StateSlot<std::shared_ptr<T>> {
public:
  ValueSlot(Container& container, const ValueCell<T, K>& declaration, K key)
      : StateSlot<std::shared_ptr<T>>(container, declaration.name,
                                      declaration.lifetime == Lifetime::KeptAlive),
        declaration_(declaration), key_(std::move(key))
  {
  }

private:
  void build() override
  {
    // An override replaces the creation function entirely; its stored pointer is cast back to T,
    // so it has to hold an object of this declaration's type.
    if (const auto* fixed = this->container().overrideFor(&declaration_))
      this->replaceState(std::static_pointer_cast<T>(*fixed));
    else
      this->replaceState(declaration_.create(*this->generation()->ref, key_));
  }

  const ValueCell<T, K>& declaration_;
  K key_;
};

template <class T, class K>
class FutureSlot final : public AsyncSlot<T> {
public:
  FutureSlot(Container& container, const FutureCell<T, K>& declaration, K key)
      : AsyncSlot<T>(container, declaration.name, declaration.lifetime == Lifetime::KeptAlive),
        declaration_(declaration), key_(std::move(key))
  {
  }

private:
  void build() override
  {
    this->startLoading([this] { return declaration_.create(*this->generation()->ref, key_); });
  }

  const FutureCell<T, K>& declaration_;
  K key_;
};

// Where a stream cell's creation function delivers events; events after the build ended are
// dropped.
template <class T>
class StreamSink {
public:
  StreamSink(std::weak_ptr<StateSlot<Loadable<T>>> slot, std::weak_ptr<Generation> generation)
      : slot_(std::move(slot)), generation_(std::move(generation))
  {
  }

  void data(T value) const { deliver(Loadable<T>::data(std::move(value))); }
  void error(QString message) const { deliver(Loadable<T>::error(std::move(message))); }

private:
  void deliver(Loadable<T> state) const
  {
    auto slot = slot_.lock();
    auto generation = generation_.lock();
    // Checking the generation as well as the slot drops events from a creation function that keeps
    // delivering after a rebuild ended its build.
    if (slot && generation && generation->mounted)
      slot->replaceState(std::move(state));
  }

  std::weak_ptr<StateSlot<Loadable<T>>> slot_;
  std::weak_ptr<Generation> generation_;
};

template <class T, class K>
class StreamSlot final : public StateSlot<Loadable<T>> {
public:
  StreamSlot(Container& container, const StreamCell<T, K>& declaration, K key)
      : StateSlot<Loadable<T>>(container, declaration.name, declaration.lifetime == Lifetime::KeptAlive),
        declaration_(declaration), key_(std::move(key))
  {
  }

private:
  void build() override
  {
    const auto& current = this->current();
    // A rebuilt stream keeps offering its previous value or error while loading; on the first
    // build there is no previous state, so replaceState announces nothing.
    this->replaceState(current ? current->asReloading() : Loadable<T>::loading());
    // The sink holds the slot weakly, so events after the slot is destroyed are dropped.
    auto self = std::static_pointer_cast<StateSlot<Loadable<T>>>(this->shared_from_this());
    declaration_.create(*this->generation()->ref, StreamSink<T>(self, this->generation()), key_);
  }

  const StreamCell<T, K>& declaration_;
  K key_;
};

// What holder and async holder slots share: a new holder object per build, so an operation
// started on an older build sees mounted() false.
template <class H, class Base>
class HolderSlotBase : public Base {
public:
  HolderSlotBase(Container& container, const QString& name, Lifetime lifetime, typename H::Key key)
      : Base(container, name, lifetime == Lifetime::KeptAlive), key_(std::move(key))
  {
  }

  std::shared_ptr<H> holder()
  {
    this->ensureBuilt();
    return holder_;
  }

protected:
  std::shared_ptr<H> newHolder()
  {
    holder_ = std::make_shared<H>();
    // The holder gets a weak reference to itself so that keepAlive() can hand out shared ownership
    // for a wait.
    holder_->attach(std::static_pointer_cast<StateSlot<typename H::State>>(this->shared_from_this()),
                    this->generation(), key_, holder_);
    return holder_;
  }

  void clearState() override
  {
    Base::clearState();
    // Releases the slot's reference to the holder; one still held by a waiting operation lives on,
    // but its generation has already ended.
    holder_.reset();
  }

private:
  typename H::Key key_;
  std::shared_ptr<H> holder_;
};

template <class H>
class HolderSlot final : public HolderSlotBase<H, StateSlot<typename H::State>> {
public:
  HolderSlot(Container& container, const HolderCell<H>& declaration, typename H::Key key)
      : HolderSlotBase<H, StateSlot<typename H::State>>(container, declaration.name, declaration.lifetime, std::move(key))
  {
  }

private:
  void build() override { this->replaceState(this->newHolder()->build()); }
};

template <class H>
class AsyncHolderSlot final : public HolderSlotBase<H, AsyncSlot<typename H::Value>> {
public:
  AsyncHolderSlot(Container& container, const AsyncHolderCell<H>& declaration, typename H::Key key)
      : HolderSlotBase<H, AsyncSlot<typename H::Value>>(container, declaration.name, declaration.lifetime, std::move(key))
  {
  }

private:
  void build() override
  {
    // The holder is captured by value, so the build coroutine keeps this build's holder even after
    // a rebuild replaces holder_.
    this->startLoading([holder = this->newHolder()] { return holder->build(); });
  }
};

}  // namespace orvane::state
