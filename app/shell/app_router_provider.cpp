/*
 * Builds the app's router, kept alive with the container: it starts at the splash screen, guards
 * each location by session and then by the player rule, and refreshes whenever the current user
 * changes.
 */
#include "core/router/app_router_provider.h"

#include "router_guard.h"

#include "features/auth/viewmodel/current_user_notifier.h"

namespace orvane {

namespace {

// A user with no data yet keeps the gate at Checking; once loaded, a present user is SignedIn and
// an empty optional SignedOut.
SessionGate gateOf(const state::Loadable<std::optional<UserModel>>& user)
{
  if (!user.hasData())
    return SessionGate::Checking;
  return *user.value() ? SessionGate::SignedIn : SessionGate::SignedOut;
}

}  // namespace

const state::ValueCell<AppRouter> appRouterProvider{
    QStringLiteral("appRouterProvider"), state::Lifetime::KeptAlive, [](state::Ref& ref) {
      auto router = std::make_shared<AppRouter>();
      router->setGuard([session = ref.share()](const QString& location, const QVariant& extra) {
        // The session redirect wins; the player rule applies only to a location the session
        // allows.
        if (auto redirect = sessionRedirect(location, gateOf(session->read(currentUserProvider))))
          return redirect;
        return playerRedirect(location, extra);
      });
      ref.listen(currentUserProvider, [raw = router.get()](const auto&, const auto&) { raw->refresh(); });
      router->go(QStringLiteral("/splash"));
      return router;
    }};

}  // namespace orvane
