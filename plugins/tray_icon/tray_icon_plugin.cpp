#include "plugins.h"

#include "core/platform/tray_icon.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <memory>

namespace {

// The icon in the system's notification area. It is shown from the start even where there is no
// tray yet: Qt docks it when a tray appears later (an X11 panel started after the program).
// Its menu belongs to the icon, which shows it itself on a right click, the way each system
// expects: the panel's own menu over D-Bus, and on Windows a menu whose window is made the
// foreground first, so that it closes on a click elsewhere and takes the keyboard.
// The icon is made on first use: on Linux, making it asks the session bus whether the desktop
// has a tray there, which cost about 50 ms on the way to the window.
class SystemTrayIcon final : public orvane::TrayIcon {
public:
  QCoro::Task<> setIcon(QString path) override
  {
    icon().setIcon(QIcon(path));
    icon().show();
    co_return;
  }

  QCoro::Task<> setToolTip(QString text) override
  {
    icon().setToolTip(text);
    co_return;
  }

  QCoro::Task<> setContextMenu(QList<orvane::TrayMenuItem> items) override
  {
    auto menu = std::make_unique<QMenu>();
    for (const orvane::TrayMenuItem& item : items) {
      if (item.isSeparator()) {
        menu->addSeparator();
        continue;
      }
      connect(menu->addAction(item.label), &QAction::triggered, this,
              [this, key = item.key] { Q_EMIT menuItemClicked(key); });
    }
    // Handed over complete: on Windows and over D-Bus the icon copies the menu into the system's.
    icon().setContextMenu(menu.get());
    menu_ = std::move(menu);
    co_return;
  }

  // The icon has already shown its menu for the right click that led here; opening it again would
  // put a second menu over the first.
  QCoro::Task<> popUpContextMenu() override { co_return; }

private:
  QSystemTrayIcon& icon()
  {
    if (!icon_) {
      icon_ = std::make_unique<QSystemTrayIcon>();
      connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
          Q_EMIT leftMouseDown();
        else if (reason == QSystemTrayIcon::Context)
          Q_EMIT rightMouseDown();
      });
    }
    return *icon_;
  }

  // The menu goes after the icon that shows it.
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace

void TrayIconPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  // Offered on every desktop, with a tray or not yet: while there is none, the window controller
  // lets the close button end the program, since "Quit" is out of reach.
  OrvanePluginRegistrarAddService(registrar, orvane::TrayIcon::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(new SystemTrayIcon));
}
