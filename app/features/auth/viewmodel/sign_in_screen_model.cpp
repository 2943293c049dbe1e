/*
 * Backs what the login and sign-up screens share. loading follows the attempt in
 * authViewModelProvider, and a failed attempt becomes a snackbar message. The Server field is
 * normalised and checked here, and kept in typedServerProvider so the other account screens start
 * from it.
 */
#include "sign_in_screen_model.h"

#include "auth_view_model.h"
#include "typed_server.h"

#include "core/constants/server_address.h"
#include "core/router/app_router_provider.h"

namespace orvane {

void SignInScreenModel::onAttached()
{
  cells().watch(authViewModelProvider, [this] { Q_EMIT loadingChanged(); });
  // The watch above only repaints loading; this listener reports an attempt's new state, and only
  // an error state reaches the snackbar.
  cells().listen(authViewModelProvider, [this](const auto&, const std::optional<state::Loadable<UserModel>>& next) {
    if (next && next->hasError())
      Q_EMIT snackbar(next->errorMessage());
  });
}

bool SignInScreenModel::loading()
{
  const auto attempt = cells().read(authViewModelProvider);
  // No attempt yet (an empty optional) counts as not loading.
  return attempt && attempt->isLoading();
}

QString SignInScreenModel::server() { return cells().read(typedServerProvider); }

void SignInScreenModel::keepServer(const QString& typed) { cells().readHolder(typedServerProvider)->set(typed); }

QString SignInScreenModel::serverNote(const QString& typed) const
{
  const auto address = normaliseServerAddress(typed);
  return address && isUnencryptedAddress(*address) ? unencryptedNote : QString();
}

std::optional<QString> SignInScreenModel::checkServer(const QString& typed)
{
  const auto address = normaliseServerAddress(typed);
  // A good address clears the error and a bad one sets it; serverErrorChanged fires either way so
  // the field always shows the latest check.
  serverError_ = address ? QString() : badAddress;
  Q_EMIT serverErrorChanged();
  return address;
}

void SignInScreenModel::goTo(const QString& path) { cells().read(appRouterProvider)->go(path); }

}  // namespace orvane
