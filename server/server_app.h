#pragma once

#include "accounts/account_store.h"
#include "accounts/accounts_api.h"
#include "accounts/app_password_store.h"
#include "accounts/app_passwords_api.h"
#include "accounts/credential_check.h"
#include "accounts/reset_code_store.h"
#include "accounts/second_step_store.h"
#include "accounts/session_store.h"
#include "devices/channel_relay.h"
#include "devices/device_channel.h"
#include "devices/upgrade_gate.h"
#include "http/connection_count.h"
#include "http/fault_injection.h"
#include "http/http_server.h"
#include "http/router.h"
#include "media/loudness_backfill.h"
#include "media/media_api.h"
#include "media/tags_backfill.h"
#include "playlists/playlist_store.h"
#include "playlists/playlists_api.h"
#include "server_context.h"
#include "songs/song_store.h"
#include "songs/songs_api.h"
#include "storage/database.h"
#include "subsonic/library_store.h"
#include "subsonic/subsonic_api.h"
#include "subsonic/subsonic_auth.h"
#include "uploads/uploads_api.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>

#include <memory>

namespace orvane::server {

struct ServerOptions {
  QString dataFolder;
  // Empty: a SQLite file in the data folder. Or postgresql://user@host[:port]/database, which
  // several server processes can share (with the media folder on shared storage).
  QString database;
  QHostAddress host = QHostAddress::LocalHost;
  quint16 port = 0;  // 0: any free port
  bool demo = false;
  QString demoPassword = QStringLiteral("demo-password");
  int demoExtraSongs = 0;  // more demo songs, sharing the demo songs' files
  QStringList faultRules;
  QString faultFile;
  // The address clients use (behind a proxy, say); empty: the listening address.
  QString publicUrl;
  QString sendmailProgram;
  int sessionIdleDays = 30;
  // A client connection that sends nothing for this long while none of its requests is being
  // answered is closed.
  std::chrono::milliseconds idleConnectionLimit{std::chrono::seconds(60)};
  // A request's head must arrive whole within this long of its first byte.
  std::chrono::milliseconds headTimeLimit{std::chrono::seconds(20)};
  // A request body must average this rate over every such window, from its first window on.
  std::chrono::milliseconds bodyRateWindow{std::chrono::seconds(30)};
  qint64 minBodyBytesPerSecond = 1024;
  crypto::PasswordCost passwordCost = crypto::PasswordCost::interactive();
  UploadLimits uploads;
  // Reverse proxies whose X-Forwarded-For names the client.
  QList<QHostAddress> trustedProxies;
  AccountLimits accounts;
  ConnectionCount::Limits connections;
  DeviceChannel::Limits devices;
  // Uploads are looked at by a child process of the server's own program.
  MediaCheckLimits mediaCheck{QCoreApplication::applicationDirPath() + QStringLiteral("/orvane-server")};
};

// The whole server in one object, so that tests run it in-process with their own clock.
class ServerApp {
public:
  // Opens the data folder and database; throws std::runtime_error or std::invalid_argument.
  explicit ServerApp(const ServerOptions& options);

  // Starts listening; returns the port, 0 when the address could not be bound.
  quint16 listen();
  QString baseUrl() const;

  ServerContext& context() { return context_; }
  AccountsApi& accounts() { return accountsApi_; }
  SongStore& songs() { return songs_; }
  DeviceChannel& devices() { return devices_; }
  // Null on SQLite, which one process has to itself.
  ChannelRelay* relay() { return relay_.get(); }
  // Ends sessions, codes and uploads past their time; runs hourly by itself.
  void purgeExpired();

private:
  ServerOptions options_;
  Database database_;
  ServerContext context_;
  FaultInjection faults_;
  // The stores, which own every statement; the interfaces below share them.
  AccountStore accounts_;
  SessionStore sessions_;
  CredentialCheck credentials_;
  SecondStepStore secondSteps_;
  ResetCodeStore resetCodes_;
  SongStore songs_;
  PlaylistStore playlists_;
  AppPasswordStore appPasswords_;
  subsonic::LibraryStore library_;
  // Knows the signed-in user of a request from the sessions.
  Router router_;
  // The routes: each reads its requests, asks the stores, and writes the replies.
  AccountsApi accountsApi_;
  SongsApi songsApi_;
  PlaylistsApi playlistsApi_;
  UploadsApi uploadsApi_;
  MediaApi mediaApi_;
  AppPasswordsApi appPasswordsApi_;
  // Other apps (OpenSubsonic) under /rest/.
  subsonic::Authenticator subsonicAuth_;
  subsonic::SubsonicApi subsonicApi_;
  // Only on PostgreSQL, where other servers may share the database.
  std::unique_ptr<ChannelRelay> relay_;
  DeviceChannel devices_;
  HttpServer http_;
  ConnectionCount connections_;
  // Declared after what it hands connections to, so it stops listening first.
  std::unique_ptr<UpgradeGate> gate_;
  QTimer purgeTimer_;
  LoudnessBackfill loudness_;
  TagsBackfill tags_;
  quint16 port_ = 0;
};

}  // namespace orvane::server
