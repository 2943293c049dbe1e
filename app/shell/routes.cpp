// The application's addresses and the screens they lead to: the shell composes the features here.
#include "core/router/app_router.h"
#include "core/router/route_table.h"

namespace orvane {

// Each entry is an address and its QML file, then where given the tab number that tabRoot maps,
// and the address it sits below; entries without a tab number stand outside the tabs.
const QList<Route>& RouteTable::routes()
{
  // Built once on the first call, so every caller shares the same list; "/playlists/:id" carries a
  // parameter in its last segment.
  static const QList<Route> table{
      {AppRouter::shellPath, QStringLiteral("shell/AppShell.qml")},
      {QStringLiteral("/splash"), QStringLiteral("core/widgets/SplashScreen.qml")},
      {QStringLiteral("/signup"), QStringLiteral("features/auth/view/SignupScreen.qml")},
      {QStringLiteral("/login"), QStringLiteral("features/auth/view/LoginScreen.qml")},
      {QStringLiteral("/forgot-password"), QStringLiteral("features/auth/view/ForgotPasswordScreen.qml")},
      {QStringLiteral("/settings"), QStringLiteral("features/auth/view/SettingsScreen.qml")},
      {QStringLiteral("/home"), QStringLiteral("features/home/view/HomeScreen.qml"), 0},
      {QStringLiteral("/library"), QStringLiteral("features/library/view/LibraryScreen.qml"), 1},
      {QStringLiteral("/library/downloads"), QStringLiteral("features/downloads/view/DownloadsScreen.qml"), 1,
       QStringLiteral("/library")},
      {QStringLiteral("/playlists"), QStringLiteral("features/playlists/view/PlaylistsScreen.qml"), 2},
      {QStringLiteral("/playlists/:id"), QStringLiteral("features/playlists/view/PlaylistDetailScreen.qml"), 2,
       QStringLiteral("/playlists")},
      {QStringLiteral("/player"), QStringLiteral("features/player/view/PlayerScreen.qml")},
      {QStringLiteral("/upload"), QStringLiteral("features/upload/view/UploadSongScreen.qml")},
  };
  return table;
}

QString RouteTable::tabRoot(int tab)
{
  static const QStringList roots{QStringLiteral("/home"), QStringLiteral("/library"), QStringLiteral("/playlists")};
  // QStringList::value gives an empty string for an index outside the list, so tabRoot(3) or
  // tabRoot(-1) is empty rather than a crash.
  return roots.value(tab);
}

}  // namespace orvane
