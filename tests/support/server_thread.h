#pragma once

#include "server_app.h"
#include "throwaway_server_options.h"

#include <QObject>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace orvane::testing {

// The reference server on a thread of its own, as a real server is another process: for tests
// whose code under test blocks its own thread on the network (the media player opens and seeks
// synchronously on its thread) and must still be answered meanwhile.
class ServerThread {
public:
  explicit ServerThread(bool demo = true, const QStringList& faultRules = {})
  {
    anchor_.moveToThread(&thread_);
    thread_.start();
    onServerThread([this, demo, faultRules] {
      server::ServerOptions options = throwawayServerOptions();
      options.dataFolder = folder_.path();
      options.demo = demo;
      options.faultRules = faultRules;
      app_ = std::make_unique<server::ServerApp>(options);
      app_->listen();
      baseUrl_ = app_->baseUrl();
    });
  }

  ~ServerThread()
  {
    onServerThread([this] { app_.reset(); });
    thread_.quit();
    thread_.wait();
  }

  QString baseUrl() const { return baseUrl_; }
  // Runs work on the server's thread and waits for it: the server's database lives there.
  template <class Work>
  void onServerThread(Work work)
  {
    QMetaObject::invokeMethod(&anchor_, work, Qt::BlockingQueuedConnection);
  }
  server::ServerApp& app() { return *app_; }

private:
  QTemporaryDir folder_;
  QThread thread_;
  QObject anchor_;
  std::unique_ptr<server::ServerApp> app_;
  QString baseUrl_;
};

}  // namespace orvane::testing
