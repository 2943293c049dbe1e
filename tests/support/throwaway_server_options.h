#pragma once

#include "server_app.h"

namespace orvane::testing {

// Options for a server that lives as long as a test: passwords are hashed at the lightest cost and
// one source may sign up and in as often as it likes, since the suites make hundreds of accounts
// from 127.0.0.1. Everything else is the production default.
inline server::ServerOptions throwawayServerOptions()
{
  server::ServerOptions options;
  options.passwordCost = server::crypto::PasswordCost::lightest();
  options.accounts.signUpsPerSourceHour = 1'000'000;
  options.accounts.attemptsPerSourceMinute = 1'000'000;
  options.accounts.attemptBurstPerSource = 1'000'000;
  return options;
}

}  // namespace orvane::testing
