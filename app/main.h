#pragma once

#include "core/platform/platform.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

class QQuickView;

namespace orvane {

class DesktopWindow;
class DownloadsStorage;
namespace state {
class Container;
}

// Everything one run of the module owns. It is a child of the view, so it goes before the
// plug-ins' services that it uses.
class AppRun final : public QObject {
  Q_OBJECT
public:
  AppRun(QQuickView& view, Platform platform, QString assetFolder);
  ~AppRun() override;

  QQuickView& view;
  Platform platform;
  const QString assetFolder;
  // The program's arguments, without the program itself.
  QStringList arguments;
  // Ends the program with an exit code, whichever loop the host runs.
  std::function<void(int)> quit;
  std::vector<std::unique_ptr<QObject>> ownedServices;
  std::unique_ptr<DesktopWindow> desktopWindow;
  std::unique_ptr<state::Container> container;
};

// Starts the module: environment, window and tray, the stores, the root container, the root view.
QCoro::Task<> main(AppRun& run);

}  // namespace orvane
