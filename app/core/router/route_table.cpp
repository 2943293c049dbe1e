#include "route_table.h"

namespace orvane {

const QList<Route>& RouteTable::routes()
{
  static const QList<Route> table{
      {QStringLiteral("/splash"), QStringLiteral("core/widgets/SplashScreen.qml")},
      {QStringLiteral("/signup"), QStringLiteral("features/auth/view/SignupScreen.qml")},
      {QStringLiteral("/login"), QStringLiteral("features/auth/view/LoginScreen.qml")},
      {QStringLiteral("/forgot-password"), QStringLiteral("features/auth/view/ForgotPasswordScreen.qml")},
      {QStringLiteral("/settings"), QStringLiteral("features/auth/view/SettingsScreen.qml")},
      {QStringLiteral("/home"), QStringLiteral("features/home/view/HomeScreen.qml"), 0},
      {QStringLiteral("/library"), QStringLiteral("features/library/view/LibraryScreen.qml"), 1},
      {QStringLiteral("/library/downloads"), QStringLiteral("core/widgets/PendingScreen.qml"), 1, QStringLiteral("/library")},
      {QStringLiteral("/playlists"), QStringLiteral("core/widgets/PendingScreen.qml"), 2},
      {QStringLiteral("/playlists/:id"), QStringLiteral("core/widgets/PendingScreen.qml"), 2, QStringLiteral("/playlists")},
      {QStringLiteral("/player"), QStringLiteral("core/widgets/PendingScreen.qml")},
      {QStringLiteral("/upload"), QStringLiteral("core/widgets/PendingScreen.qml")},
  };
  return table;
}

std::optional<RouteMatch> RouteTable::match(const QString& path)
{
  for (const Route& route : routes()) {
    if (route.pattern == path)
      return RouteMatch{&route, {}};
    if (route.pattern.endsWith(QStringLiteral("/:id"))) {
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

QString RouteTable::tabRoot(int tab)
{
  static const QStringList roots{QStringLiteral("/home"), QStringLiteral("/library"), QStringLiteral("/playlists")};
  return roots.value(tab);
}

}  // namespace orvane
