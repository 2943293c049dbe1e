#pragma once

#include "server_context.h"

namespace orvane::server {

class AccountsApi;

// Fills an empty server with a demo account, an account with the authenticator step and songs
// whose audio and covers are made here. Does nothing when the demo account already exists.
void seedDemo(ServerContext& context, AccountsApi& accounts, const QString& demoPassword);

inline const QString demoEmail = QStringLiteral("demo@orvane.test");
inline const QString secondStepDemoEmail = QStringLiteral("mfa-demo@orvane.test");

}  // namespace orvane::server
