#pragma once

#include "server_app.h"
#include "throwaway_server_options.h"

#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace orvane::testing {

// The reference server with its demo data in a folder of its own, on a free loopback port, in
// this process.
struct DemoServer {
  QTemporaryDir folder;
  server::ServerOptions options = throwawayServerOptions();
  std::unique_ptr<server::ServerApp> app;

  // Without demo data the server mails reset codes through sendmailProgram, if one is given.
  explicit DemoServer(bool demo = true, const QString& sendmailProgram = {}, const server::UploadLimits& uploads = {})
  {
    options.dataFolder = folder.path();
    options.demo = demo;
    options.sendmailProgram = sendmailProgram;
    options.uploads = uploads;
    app = std::make_unique<server::ServerApp>(options);
    app->listen();
  }
  QString baseUrl() const { return app->baseUrl(); }

  // Stops and starts again on the same port and data: sessions stay, connections do not.
  void restart()
  {
    options.port = QUrl(baseUrl()).port();
    app.reset();
    app = std::make_unique<server::ServerApp>(options);
    app->listen();
  }
};

}  // namespace orvane::testing
