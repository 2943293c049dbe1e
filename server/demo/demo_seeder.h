#pragma once

#include "accounts/account_store.h"
#include "accounts/accounts_api.h"
#include "server_context.h"
#include "songs/song_store.h"

namespace orvane::server {

// What the demo data is made through: accounts as sign-up makes them, songs as uploads do.
struct DemoStores {
  const ServerContext& context;
  const AccountStore& accounts;
  AccountsApi& signUp;
  SongStore& songs;
};

// Fills an empty server with a demo account, an account with the authenticator step and songs
// whose audio and covers are made here, plus extraSongs more that share the demo songs' files (a
// large library for scale tests). Does nothing when the demo account already exists.
void seedDemo(const DemoStores& stores, const QString& demoPassword, int extraSongs = 0);

inline const QString demoEmail = QStringLiteral("demo@orvane.test");
inline const QString secondStepDemoEmail = QStringLiteral("mfa-demo@orvane.test");

}  // namespace orvane::server
