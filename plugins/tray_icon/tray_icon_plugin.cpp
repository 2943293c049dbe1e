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
class SystemTrayIcon final : public orvane::TrayIcon {
public:
  SystemTrayIcon()
  {
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger)
        Q_EMIT leftMouseDown();
      else if (reason == QSystemTrayIcon::Context)
        Q_EMIT rightMouseDown();
    });
  }

  QCoro::Task<> setIcon(QString path) override
  {
    icon_.setIcon(QIcon(path));
    icon_.show();
    co_return;
  }

  QCoro::Task<> setToolTip(QString text) override
  {
    icon_.setToolTip(text);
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
    icon_.setContextMenu(menu.get());
    menu_ = std::move(menu);
    co_return;
  }

  // The icon has already shown its menu for the right click that led here; opening it again would
  // put a second menu over the first.
  QCoro::Task<> popUpContextMenu() override { co_return; }

private:
  QSystemTrayIcon icon_;
  std::unique_ptr<QMenu> menu_;
};

}  // namespace

void TrayIconPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  // Offered on every desktop, with a tray or not yet: while there is none, the window controller
  // lets the close button end the program, since "Quit" is out of reach.
  OrvanePluginRegistrarAddService(registrar, orvane::TrayIcon::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(new SystemTrayIcon));
}
