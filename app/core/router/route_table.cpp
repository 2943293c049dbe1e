/*
 * Resolves addresses against the shell's route list, where the first matching route wins, and
 * follows parent links to build a tab's stack.
 */
#include "route_table.h"

namespace orvane {

std::optional<RouteMatch> RouteTable::match(const QString& path)
{
  for (const Route& route : routes()) {
    if (route.pattern == path)
      return RouteMatch{&route, {}};
    if (route.pattern.endsWith(QStringLiteral("/:id"))) {
      // chopped(3) drops ":id" and keeps the slash. So "/playlists/:id" matches "/playlists/42"
      // with id "42", but not "/playlists/" or "/playlists/4/x".
      const QString prefix = route.pattern.chopped(3);
      const QString id = path.mid(prefix.size());
      if (path.startsWith(prefix) && !id.isEmpty() && !id.contains(u'/'))
        return RouteMatch{&route, id};
    }
  }
  return std::nullopt;
}

QStringList RouteTable::chain(const QString& path)
{
  QStringList stack{path};
  for (auto match = RouteTable::match(path); match && !match->route->parent.isEmpty();
       match = RouteTable::match(match->route->parent))
    stack.prepend(match->route->parent);
  return stack;
}

}  // namespace orvane
