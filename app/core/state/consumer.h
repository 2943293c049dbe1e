#pragma once

#include "cell_access.h"

#include <functional>
#include <memory>
#include <vector>

namespace orvane::state {

// Held by a view-model: its watches and listens live as long as it does, so destroying the
// view-model lets the dropped cells it used go.
//
// A QML-facing view-model watches a cell once with a callback that emits its NOTIFY signal and
// reads the cell in the property's getter.
class Consumer final : public CellAccess {
public:
  explicit Consumer(Container& container) : CellAccess(container) {}

  // Returns the cell's state; onChange runs on every change until the consumer is destroyed.
  template <class Cell>
  auto watch(const Cell& cell, std::function<void()> onChange)
  {
    return watchWith(cell, std::move(onChange));
  }

private:
  void keep(std::shared_ptr<void> subscription) override
  {
    subscriptions_.push_back(std::move(subscription));
  }

  std::vector<std::shared_ptr<void>> subscriptions_;
};

}  // namespace orvane::state
