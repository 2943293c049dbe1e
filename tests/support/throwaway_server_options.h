#pragma once

#include "server_app.h"

namespace orvane::testing {

// Options for a server that lives as long as a test: passwords are hashed at the lightest cost,
// since the suites sign up and in hundreds of times. Everything else is the production default.
inline server::ServerOptions throwawayServerOptions()
{
  server::ServerOptions options;
  options.passwordCost = server::crypto::PasswordCost::lightest();
  return options;
}

}  // namespace orvane::testing
