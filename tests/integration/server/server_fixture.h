#pragma once

#include "server_app.h"

#include "support/http_probe.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::testing {

// One reference server on 127.0.0.1 with the demo data, in this process, with a clock the tests
// can move. Seeding takes a moment, so a suite shares one server and its tests make their own
// accounts where they change things.
class ServerSuite : public ::testing::Test {
public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // A suite that needs other settings starts the server with them in its own SetUpTestSuite.
  static void startServer(server::ServerOptions options);

protected:
  static server::ServerApp& app() { return *app_; }
  static QString dataFolder() { return folder_->path(); }
  static HttpProbe& http() { return *probe_; }

  // Time as the server sees it, moved forward by tests that check expiry.
  static void advanceServerClock(qint64 seconds) { clockOffsetSeconds_ += seconds; }

  // A new account (unique email) and its session token.
  struct Account {
    QString id;
    QString email;
    QString password;
    QString token;
  };
  Account newAccount(const QString& password = QStringLiteral("correct horse"));
  QString signIn(const QString& email, const QString& password);
  // A song of the account, made directly in the store (tiny stand-in media).
  QString songOf(const Account& account, const QString& name);
  QString demoToken();

private:
  static inline std::unique_ptr<QTemporaryDir> folder_;
  static inline std::unique_ptr<server::ServerApp> app_;
  static inline std::unique_ptr<HttpProbe> probe_;
  static inline qint64 clockOffsetSeconds_ = 0;
  static inline int accounts_ = 0;
};

}  // namespace orvane::testing
