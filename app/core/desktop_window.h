#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace orvane {

class TrayIcon;
class WindowController;

// Keeps the application running when its window is closed: closing minimises, and the tray icon
// brings the window back or quits.
class DesktopWindow final : public QObject {
  Q_OBJECT
public:
  static inline const QString trayToolTip = QStringLiteral("Orvane Music");

  // Sets up the window and the tray icon; the returned instance listens to both for the whole run.
  static QCoro::Task<std::unique_ptr<DesktopWindow>> init(WindowController& window, TrayIcon& tray,
                                                           QString assetFolder);

  void onWindowClose();
  void onTrayIconMouseDown();
  void onTrayIconRightMouseDown();
  void onTrayMenuItemClick(const QString& key);
  // Shown, restored and focused: the tray's "Show", or a later start of the app.
  QCoro::Task<> bringForward();

private:
  DesktopWindow(WindowController& window, TrayIcon& tray);

  WindowController& window_;
  TrayIcon& tray_;
};

}  // namespace orvane
