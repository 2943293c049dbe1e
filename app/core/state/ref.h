#pragma once

#include "cell_access.h"
#include "slot.h"

namespace orvane::state {

// Given to creation functions, build steps and holders: access to other cells on behalf of one
// build (generation) of one cell.
class Ref final : public CellAccess {
public:
  Ref(SlotBase& slot, Generation& generation);

  // Returns the cell's state and rebuilds this cell whenever it changes.
  template <class Cell>
  auto watch(const Cell& cell)
  {
    return watchWith(cell, [weakSelf = self_] {
      if (auto self = weakSelf.lock())
        self->invalidate();
    });
  }

  void invalidateSelf();
  // Runs when this build ends: the cell is rebuilt or disposed.
  void onDispose(std::function<void()> callback);
  // True while the build this Ref belongs to is the live one.
  bool mounted() const { return generation_.mounted; }
  // A handle that keeps this Ref usable for as long as it is held, for objects made by a value
  // cell whose operations outlive the call that started them.
  std::shared_ptr<Ref> share() { return std::shared_ptr<Ref>(generation_.shared_from_this(), this); }

private:
  void requireUsable() const override;
  void keep(std::shared_ptr<void> subscription) override;

  std::weak_ptr<SlotBase> self_;
  QString name_;
  Generation& generation_;
};

}  // namespace orvane::state
