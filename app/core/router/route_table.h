#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// Where each navigation address leads.
struct Route {
  QString pattern;  // "/playlists/:id" has one parameter
  QString screen;   // QML file of the screen, relative to the module's qml folder
  int tab = -1;     // 0..2 inside the shell, -1 for full-window screens
  QString parent;   // the screen a child route opens above
};

struct RouteMatch {
  const Route* route = nullptr;
  QString id;  // the ":id" parameter, if any
};

// How addresses are matched. The addresses themselves (routes(), tabRoot()) are the shell's: it is
// defined with the shell, which composes the features, so this folder names none of them.
class RouteTable {
public:
  static constexpr int tabCount = 3;
  static const QList<Route>& routes();
  static std::optional<RouteMatch> match(const QString& path);
  // The stack a tab shows for path: its parents first ("/library", "/library/downloads").
  static QStringList chain(const QString& path);
  static QString tabRoot(int tab);
};

}  // namespace orvane
