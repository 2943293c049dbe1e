#include "server_app.h"

#include "demo/demo_seeder.h"
#include "devices/upgrade_gate.h"
#include "security/crypto.h"
#include "storage/slot_guard.h"

#include <QDir>

#include <stdexcept>

namespace orvane::server {

namespace {

// The database given, or the file in the data folder; made ready (with the crypto library)
// before it opens.
QString databaseLocation(const ServerOptions& options)
{
  crypto::initialise();
  const QString& folder = options.dataFolder;
  if (folder.isEmpty() || !QDir().mkpath(folder))
    throw std::runtime_error(("Cannot use the data folder " + folder.toStdString()));
  if (!options.database.isEmpty())
    return options.database;
  return QDir(folder).absolutePath() + QStringLiteral("/orvane.sqlite");
}

}  // namespace

ServerApp::ServerApp(const ServerOptions& options)
    : options_(options),
      database_(databaseLocation(options)),
      context_{database_, QDir(options.dataFolder).absolutePath(), options.publicUrl, options.demo,
               options.sendmailProgram, qint64(options.sessionIdleDays) * 24 * 60 * 60, options.passwordCost},
      accounts_(context_),
      songs_(context_, accounts_),
      playlists_(context_, accounts_),
      uploads_(context_, accounts_, options.uploads),
      media_(context_),
      relay_(database_.dialect() == Database::Dialect::postgresql
                 ? std::make_unique<ChannelRelay>(database_, [this] { return context_.now().toMSecsSinceEpoch(); })
                 : nullptr),
      devices_(accounts_, relay_.get()),
      http_(router_, faults_, {options.idleConnectionLimit, options.headTimeLimit}),
      loudness_(context_)
{
  for (const QString& rule : options.faultRules)
    faults_.addRule(rule);
  if (!options.faultFile.isEmpty())
    faults_.addRulesFromFile(options.faultFile);
  accounts_.onSessionsEnded([this](const QString& userId) { devices_.sessionsEnded(userId); });
  accounts_.addRoutes(router_);
  songs_.addRoutes(router_);
  playlists_.addRoutes(router_);
  uploads_.addRoutes(router_);
  media_.addRoutes(router_);
  if (options.demo)
    seedDemo(context_, accounts_, options.demoPassword, options.demoExtraSongs);
  purgeExpired();
  purgeTimer_.setInterval(std::chrono::hours(1));
  QObject::connect(&purgeTimer_, &QTimer::timeout, [this] { purgeExpired(); });
  purgeTimer_.start();
  loudness_.start();
}

void ServerApp::purgeExpired()
{
  // An hour later is soon enough when the database is away now.
  guardSlot("Purging expired sessions and uploads", [this] {
    accounts_.purgeExpired();
    uploads_.purgeExpired();
  });
}

quint16 ServerApp::listen()
{
  // One port for both: the gate passes device-channel upgrades to the channel, the rest to HTTP.
  gate_ = std::make_unique<UpgradeGate>(
      DeviceChannel::path, [this](QTcpSocket* socket, const QUrl& target) { devices_.takeUpgrade(socket, target); },
      [this](QTcpSocket* socket) { http_.serve(socket); });
  if (!gate_->listen(options_.host, options_.port)) {
    gate_.reset();
    return port_ = 0;
  }
  port_ = gate_->serverPort();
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
