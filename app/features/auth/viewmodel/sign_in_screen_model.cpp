#include "sign_in_screen_model.h"

#include "auth_view_model.h"

#include "core/router/app_router_provider.h"

namespace orvane {

void SignInScreenModel::onAttached()
{
  cells().watch(authViewModelProvider, [this] { Q_EMIT loadingChanged(); });
  cells().listen(authViewModelProvider, [this](const auto&, const std::optional<state::Loadable<UserModel>>& next) {
    if (next && next->hasError())
      Q_EMIT snackbar(next->errorMessage());
  });
}

bool SignInScreenModel::loading()
{
  const auto attempt = cells().read(authViewModelProvider);
  return attempt && attempt->isLoading();
}

void SignInScreenModel::goTo(const QString& path) { cells().read(appRouterProvider)->go(path); }

}  // namespace orvane
