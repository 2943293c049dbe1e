#pragma once

#include "errors.h"
#include "loadable.h"
#include "slot.h"

#include <optional>
#include <utility>

namespace orvane::state {

// A slot that holds a state of type S and announces its changes.
template <class S>
class StateSlot : public SlotBase {
public:
  using State = S;
  using SlotBase::SlotBase;

  S state()
  {
    ensureBuilt();
    if (!state_)
      throw ProgrammingFault(name() + QStringLiteral(" was used while it was being built"));
    return *state_;
  }

  const std::optional<S>& current() const { return state_; }

  // Announces the change unless the new state equals the old one by value; states that cannot be
  // compared are announced on every replacement.
  void replaceState(S next)
  {
    if constexpr (EqualityComparable<S>) {
      if (state_ && *state_ == next)
        return;
    }
    std::optional<S> previous = std::exchange(state_, std::move(next));
    if (previous)
      notify(&*previous, &*state_);
  }

protected:
  void clearState() override { state_.reset(); }

private:
  std::optional<S> state_;
};

}  // namespace orvane::state
