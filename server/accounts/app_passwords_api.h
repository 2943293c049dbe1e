#pragma once

#include "accounts_api.h"
#include "app_password_store.h"

#include "http/router.h"

namespace orvane::server {

// The passwords an account makes for other apps, under "/auth/app-passwords": list, create with a
// name (the password is in that answer only), delete. Signed in, and rationed per source like the
// account routes (the same allowance).
class AppPasswordsApi {
public:
  AppPasswordsApi(AppPasswordStore& passwords, AccountsApi& accounts) : passwords_(passwords), accounts_(accounts) {}
  void addRoutes(Router& router);

private:
  Response list(Request& request);
  Response create(Request& request);
  Response remove(Request& request);

  AppPasswordStore& passwords_;
  AccountsApi& accounts_;
};

}  // namespace orvane::server
