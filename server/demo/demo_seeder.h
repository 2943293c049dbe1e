#pragma once

#include "server_context.h"

namespace orvane::server {

class AccountsApi;

// Fills an empty server with a demo account, an account with the authenticator step and songs
// whose audio and covers are made here, plus extraSongs more that share the demo songs' files (a
// large library for scale tests). Does nothing when the demo account already exists.
void seedDemo(ServerContext& context, AccountsApi& accounts, const QString& demoPassword, int extraSongs = 0);

inline const QString demoEmail = QStringLiteral("demo@orvane.test");
inline const QString secondStepDemoEmail = QStringLiteral("mfa-demo@orvane.test");

}  // namespace orvane::server
