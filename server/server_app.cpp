/*
 * Builds the whole server. The constructor opens the database, builds the stores over one shared
 * ServerContext and the route groups on top of them, then adds the device channel, the HTTP server
 * and the background backfills. It then registers routes, seeds demo data when asked, and starts
 * the hourly purge. Members are built in declaration order, so each may take references to members
 * declared before it. listen binds a single port through an UpgradeGate, which separates
 * device-channel upgrades from ordinary HTTP, and fills in the public URL when none was
 * configured.
 */
#include "server_app.h"

#include "demo/demo_seeder.h"
#include "logging.h"
#include "devices/upgrade_gate.h"
#include "security/crypto.h"
#include "storage/slot_guard.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace orvane::server {

namespace {

// The database given, or the file in the data folder; made ready (with the crypto library)
// before it opens.
QString databaseLocation(const ServerOptions& options)
{
  // This runs while database_ is built, before the stores and the app-password key file are
  // created, so libsodium is ready before any of them uses it.
  crypto::initialise();
  const QString& folder = options.dataFolder;
  // The data folder is required even when a separate database is given, because the app-password
  // key file is kept there.
  if (folder.isEmpty() || !QDir().mkpath(folder))
    throw std::runtime_error(("Cannot use the data folder " + folder.toStdString()));
  if (!options.database.isEmpty())
    return options.database;
  return QDir(folder).absolutePath() + QStringLiteral("/orvane.sqlite");
}

}  // namespace

// Idle days are converted to seconds as a 64-bit value; for example, 30 days is 2,592,000 seconds.
ServerApp::ServerApp(const ServerOptions& options)
    : options_(options),
      database_(databaseLocation(options)),
      context_{database_, QDir(options.dataFolder).absolutePath(), options.publicUrl, options.demo,
               options.sendmailProgram, qint64(options.sessionIdleDays) * 24 * 60 * 60, options.passwordCost},
      accounts_(context_),
      sessions_(context_),
      credentials_(context_, options.accounts),
      secondSteps_(context_),
      resetCodes_(context_),
      songs_(context_),
      playlists_(context_, songs_),
      appPasswords_(context_, context_.dataFolder + QStringLiteral("/app-passwords.key")),
      library_(context_),
      router_([this](const QString& token) { return sessions_.userForToken(token); }),
      accountsApi_(context_, {accounts_, sessions_, credentials_, secondSteps_, resetCodes_, songs_, appPasswords_},
                   options.accounts),
      songsApi_(context_, songs_),
      playlistsApi_(context_, playlists_),
      uploadsApi_(context_, songs_, options.uploads, options.mediaCheck),
      mediaApi_(context_),
      appPasswordsApi_(appPasswords_, accountsApi_),
      subsonicAuth_(context_, accounts_, appPasswords_, credentials_, accountsApi_),
      subsonicApi_(context_, {songs_, playlists_, library_, accounts_}, subsonicAuth_),
      relay_(database_.dialect() == Database::Dialect::postgresql
                 ? std::make_unique<ChannelRelay>(database_, [this] { return context_.now().toMSecsSinceEpoch(); })
                 : nullptr),
      devices_(sessions_, options.devices, relay_.get()),
      http_(router_, faults_,
            {options.idleConnectionLimit, options.headTimeLimit, options.bodyRateWindow, options.minBodyBytesPerSecond},
            options.trustedProxies),
      connections_(options.connections, options.trustedProxies),
      loudness_(context_, songs_, options.mediaCheck),
      tags_(context_, songs_, options.mediaCheck)
{
  // This check runs after every member is built, so a missing program is found only after the
  // database and key file are open.
  if (!QFileInfo(options.mediaCheck.program).isExecutable())
    throw std::invalid_argument("The program that checks uploads is missing: " + options.mediaCheck.program.toStdString());
  for (const QString& rule : options.faultRules)
    faults_.addRule(rule);
  if (!options.faultFile.isEmpty())
    faults_.addRulesFromFile(options.faultFile);
  // When sessions end, the device channel hears about it for that user.
  sessions_.onEnded([this](const QString& userId) { devices_.sessionsEnded(userId); });
  accountsApi_.addRoutes(router_);
  songsApi_.addRoutes(router_);
  playlistsApi_.addRoutes(router_);
  uploadsApi_.addRoutes(router_);
  mediaApi_.addRoutes(router_);
  appPasswordsApi_.addRoutes(router_);
  subsonicApi_.addRoutes(router_);
  if (options.demo)
    seedDemo({context_, accounts_, accountsApi_, songs_}, options.demoPassword, options.demoExtraSongs);
  // The purge runs once now and then each hour after that.
  purgeExpired();
  purgeTimer_.setInterval(std::chrono::hours(1));
  QObject::connect(&purgeTimer_, &QTimer::timeout, [this] { purgeExpired(); });
  purgeTimer_.start();
  loudness_.start();
  // The wake-up is registered before the tags backfill starts, so songs waiting for tags can wake
  // it from the start.
  songs_.onTagsPending([this] { tags_.wake(); });
  tags_.start();
}

void ServerApp::purgeExpired()
{
  // An hour later is soon enough when the database is away now.
  guardSlot(lcServerAccounts(), "Purging expired sessions and uploads", [this] {
    // guardSlot wraps the purges so that a failure is handled there; the store purges run in this
    // order.
    sessions_.purgeIdle();
    secondSteps_.purgeExpired();
    resetCodes_.purgeExpired();
    credentials_.purgeExpired();
    accounts_.purgeExpired();
    uploadsApi_.purgeExpired();
  });
}

quint16 ServerApp::listen()
{
  // One port for both: the gate passes device-channel upgrades to the channel, the rest to HTTP.
  gate_ = std::make_unique<UpgradeGate>(
      DeviceChannel::path, connections_,
      [this](QTcpSocket* socket, const QUrl& target, const QByteArray& authorization) {
        devices_.takeUpgrade(socket, target, authorization);
      },
      [this](QTcpSocket* socket) { http_.serve(socket); });
  // When binding fails, the gate is dropped and port_ is set to 0, so baseUrl then reports port 0.
  if (!gate_->listen(options_.host, options_.port)) {
    gate_.reset();
    return port_ = 0;
  }
  port_ = gate_->serverPort();
  // A configured public URL is never overwritten.
  if (options_.publicUrl.isEmpty())
    context_.publicUrl = baseUrl();
  return port_;
}

QString ServerApp::baseUrl() const
{
  const QString host = options_.host.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + options_.host.toString() + u']'
                                                                                  : options_.host.toString();
  return QStringLiteral("http://%1:%2").arg(host).arg(port_);
}

}  // namespace orvane::server
