/*
 * Lets the app keep running in the tray. init awaits the window's setup and close prevention,
 * builds the instance, then sets the tray's icon, tooltip and menu before connecting the tray's
 * signals. A close request only minimises and a left click brings the window forward. A right
 * click opens the menu, whose "show" and "quit" keys bring the window forward or destroy it.
 */
#include "desktop_window.h"

#include "core/platform/tray_icon.h"
#include "core/platform/window_controller.h"

#include <QDir>

namespace orvane {

namespace {

QList<TrayMenuItem> trayMenu()
{
  // These keys are what onTrayMenuItemClick compares against; renaming one here leaves its menu
  // item doing nothing.
  return {TrayMenuItem{QStringLiteral("show"), QStringLiteral("Show")}, TrayMenuItem::separator(),
          TrayMenuItem{QStringLiteral("quit"), QStringLiteral("Quit")}};
}

}  // namespace

DesktopWindow::DesktopWindow(WindowController& window, TrayIcon& tray) : window_(window), tray_(tray) {}

QCoro::Task<std::unique_ptr<DesktopWindow>> DesktopWindow::init(WindowController& window, TrayIcon& tray,
                                                                 QString assetFolder)
{
  co_await window.initialise();
  co_await window.setPreventClose(true);
  // Built with new because the constructor is private, which make_unique cannot reach.
  std::unique_ptr<DesktopWindow> instance(new DesktopWindow(window, tray));
  // Using instance.get() as the receiver ends each connection when the instance is destroyed.
  connect(&window, &WindowController::closeRequested, instance.get(), &DesktopWindow::onWindowClose);
  co_await tray.setIcon(QDir(assetFolder).filePath(QStringLiteral("assets/tray_icon.ico")));
  co_await tray.setToolTip(trayToolTip);
  co_await tray.setContextMenu(trayMenu());
  connect(&tray, &TrayIcon::leftMouseDown, instance.get(), &DesktopWindow::onTrayIconMouseDown);
  connect(&tray, &TrayIcon::rightMouseDown, instance.get(), &DesktopWindow::onTrayIconRightMouseDown);
  connect(&tray, &TrayIcon::menuItemClicked, instance.get(), &DesktopWindow::onTrayMenuItemClick);
  co_return instance;
}

void DesktopWindow::onWindowClose() { window_.minimise(); }

void DesktopWindow::onTrayIconMouseDown() { bringForward(); }

void DesktopWindow::onTrayIconRightMouseDown() { tray_.popUpContextMenu(); }

void DesktopWindow::onTrayMenuItemClick(const QString& key)
{
  if (key == QStringLiteral("show"))
    bringForward();
  else if (key == QStringLiteral("quit"))
    window_.destroy();
}

QCoro::Task<> DesktopWindow::bringForward()
{
  // Shown, then restored from minimised, then focused; each step waits for the one before.
  co_await window_.show();
  co_await window_.restore();
  co_await window_.focus();
}

}  // namespace orvane
