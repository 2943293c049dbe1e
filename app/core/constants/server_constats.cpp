/*
 * Keeps two process-wide choices, the device's chosen server and its home server, in
 * function-local statics. From them and the environment file it derives the address to talk to and
 * the names of per-server saved data. Nothing is cached, so useServer takes effect on the next
 * call.
 */
#include "server_constats.h"

#include "dot_env.h"
#include "server_address.h"

namespace orvane {

namespace {

std::optional<QString>& chosenServer()
{
  static std::optional<QString> chosen;
  return chosen;
}

std::optional<QString>& homeServer()
{
  static std::optional<QString> home;
  return home;
}

}  // namespace

std::optional<QString> ServerConstats::_fromEnv()
{
  if (!DotEnv::isLoaded())
    return std::nullopt;
  const auto value = DotEnv::get(QStringLiteral("PRODUCTION_URL"));
  // A blank or whitespace-only PRODUCTION_URL counts as unset, so the build-time address applies.
  if (!value || value->trimmed().isEmpty())
    return std::nullopt;
  return value->trimmed();
}

QString ServerConstats::defaultUrl() { return _fromEnv().value_or(QStringLiteral(ORVANE_DEFAULT_SERVER_URL)); }

QString ServerConstats::productionUrl() { return chosenServer().value_or(defaultUrl()); }

void ServerConstats::useServer(std::optional<QString> address) { chosenServer() = std::move(address); }

void ServerConstats::setHomeServer(std::optional<QString> address) { homeServer() = std::move(address); }

QString ServerConstats::scopedToServer(const QString& name)
{
  // Compared and tagged as normalised: "HTTPS://Host:443/" is the same server as "https://host".
  const auto normalised = [](const QString& address) { return normaliseServerAddress(address).value_or(address); };
  const QString server = normalised(productionUrl());
  if (server == normalised(homeServer().value_or(defaultUrl())))
    return name;
  return name + u'@' + serverTag(server);
}

}  // namespace orvane
