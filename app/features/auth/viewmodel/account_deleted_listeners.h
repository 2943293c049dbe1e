#pragma once

#include "core/state/state.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvane {

// What the features that keep something of an account on this device do once the server has
// deleted that account. They register at start-up; auth runs them while the user is still known,
// before the session ends.
class AccountDeletedListeners {
public:
  using Listener = std::function<QCoro::Task<>(std::shared_ptr<state::Ref>)>;

  void add(Listener listener) { listeners_.push_back(std::move(listener)); }
  const std::vector<Listener>& all() const { return listeners_; }

private:
  std::vector<Listener> listeners_;
};

inline const auto accountDeletedListenersProvider =
    state::ValueCell<AccountDeletedListeners>::mustBeOverridden(QStringLiteral("accountDeletedListenersProvider"));

}  // namespace orvane
