/*
 * Serves the account screen from the shared state cells. Name and email are read from the current
 * user holder, and the watch set in onAttached emits userChanged so QML reads them again. Logout
 * goes to that holder, while opening downloads and closing the delete dialog go through the app
 * router.
 */
#include "settings_view_model.h"

#include "current_user_notifier.h"

#include "features/auth/repositories/login_store.h"

#include "core/constants/server_constats.h"
#include "core/router/app_router_provider.h"

namespace orvane {

void SettingsViewModel::onAttached()
{
  cells().watch(currentUserProvider, [this] { Q_EMIT userChanged(); });
}

QString SettingsViewModel::name()
{
  // With nobody signed in, this returns the name of a default-constructed UserModel.
  return cells().readHolder(currentUserProvider)->user().value_or(UserModel{}).name;
}

QString SettingsViewModel::email()
{
  return cells().readHolder(currentUserProvider)->user().value_or(UserModel{}).email;
}

QString SettingsViewModel::server() const { return ServerConstats::productionUrl(); }

QString SettingsViewModel::loginStoreNote()
{
  return *cells().read(loginStoreProvider) == LoginStore::file ? loginInFileNote : QString();
}

void SettingsViewModel::openDownloads() { cells().read(appRouterProvider)->go(QStringLiteral("/library/downloads")); }

void SettingsViewModel::logout() { cells().readHolder(currentUserProvider)->logout(); }

void SettingsViewModel::passwordDialogClosed(bool changed)
{
  if (changed)
    Q_EMIT snackbar(QStringLiteral("Password changed"));
}

void SettingsViewModel::deleteDialogClosed(bool deleted)
{
  auto router = cells().read(appRouterProvider);
  // Pops only when the router has a screen to go back to; otherwise a deleted account leaves the
  // route as it is.
  if (deleted && router->canPop())
    router->pop();
}

}  // namespace orvane
