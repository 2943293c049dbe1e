#include "session_bound.h"

#include "current_user_notifier.h"

namespace orvane {

namespace {

using UserState = state::Loadable<std::optional<UserModel>>;

std::optional<UserModel> userIn(const UserState& state) { return state.valueOrNone().value_or(std::nullopt); }

// The user and the token tell sessions apart: the same account signed in again is a new session.
bool sameSession(const std::optional<UserModel>& before, const std::optional<UserModel>& after)
{
  if (!before || !after)
    return !before && !after;
  return before->id == after->id && before->token == after->token;
}

}  // namespace

SessionMark::SessionMark(state::CellAccess& cells) : user_(userIn(cells.read(currentUserProvider))) {}

bool SessionMark::stillCurrent(state::CellAccess& cells) const
{
  return sameSession(user_, userIn(cells.read(currentUserProvider)));
}

void startOverWithEachSession(state::Ref& ref, std::function<void()> endSession)
{
  ref.listen(currentUserProvider, [&ref, endSession](const UserState& previous, const UserState& next) {
    const std::optional<UserModel> before = userIn(previous);
    if (!before || sameSession(before, userIn(next)))
      return;
    // Ends this build, and with it this subscription: nothing of the build is used after this.
    ref.invalidateSelf();
    if (endSession)
      endSession();
  });
}

}  // namespace orvane
