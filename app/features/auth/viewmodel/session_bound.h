#pragma once

#include "features/auth/model/user_model.h"

#include "core/state/state.h"

#include <functional>
#include <optional>

namespace orvane {

// The session signed in when an operation starts, to tell after its waits whether it still is:
// a reply that comes after a change of user belongs to nobody here any more.
class SessionMark {
public:
  explicit SessionMark(state::CellAccess& cells);
  bool stillCurrent(state::CellAccess& cells) const;

private:
  std::optional<UserModel> user_;
};

// Starts the calling cell afresh when the session it was built in ends (sign-out, a refused
// token, a deleted account) or gives way to another, so that nothing it holds of one user reaches
// the next. endSession then ends what lies outside the cell's state (a player): it runs once the
// old build is over, so work of that build that it wakes finds itself no longer mounted, and it
// must not reach the old build itself.
void startOverWithEachSession(state::Ref& ref, std::function<void()> endSession = {});

}  // namespace orvane
