#include "server_constats.h"

#include "dot_env.h"

namespace orvane {

std::optional<QString> ServerConstats::_fromEnv()
{
  if (!DotEnv::isLoaded())
    return std::nullopt;
  const auto value = DotEnv::get(QStringLiteral("PRODUCTION_URL"));
  if (!value || value->trimmed().isEmpty())
    return std::nullopt;
  return value->trimmed();
}

QString ServerConstats::productionUrl()
{
  return _fromEnv().value_or(QStringLiteral(ORVANE_DEFAULT_SERVER_URL));
}

}  // namespace orvane
