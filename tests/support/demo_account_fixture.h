/*
 * Signs in to an in-process demo server before the app starts. It logs in through the remote
 * repository and puts the token in the fake key store, so the session loads as signed in. It gives
 * the device a downloads store in a temporary folder, then starts the app and waits until the
 * current user has loaded.
 */
#pragma once

#include "features/auth/repositories/auth_remote_repository.h"
#include "features/auth/viewmodel/current_user_notifier.h"

#include "core/view/view_model.h"

#include "demo/demo_seeder.h"

#include "support/screen_messages.h"
#include "support/account_fixture.h"
#include "support/demo_server.h"

namespace orvane::testing {

// The app signed in as the demo user of an in-process reference server, with the fake player;
// screens are view-models whose messages are collected.
struct DemoAccountFixture : AccountFixture, ScreenMessages {
  DemoServer server;
  QTemporaryDir downloadsFolder;

  void SetUp() override
  {
    // Points the app at the demo server instead of the scripted peer; AccountFixture::SetUp is not
    // called here.
    DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + server.baseUrl());
    AuthRemoteRepository accounts(*clock);
    const auto demo = finished(accounts.login(server::demoEmail, QStringLiteral("demo-password")));
    ASSERT_TRUE(demo.isSuccess());
    keyStore.values.insert(AuthLocalRepository::tokenKey, demo.value().token);
    downloadsStorage = std::make_shared<DownloadsStorage>(downloadsFolder.path(), preferences);
    startApp();
    ASSERT_TRUE(runUntil([&] { return container->read(currentUserProvider).hasData(); }));
  }

  template <class Model>
  std::unique_ptr<Model> screen()
  {
    return attachScreen<Model>(*container);
  }
  static QStringList songNames(const QList<SongModel>& songs)
  {
    QStringList names;
    for (const SongModel& song : songs)
      names << song.songName;
    return names;
  }
};

}  // namespace orvane::testing
