#include "plugins.h"

#include "core/platform/tray_icon.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <memory>

namespace {

// The icon in the system's notification area. Its menu is only shown when the application asks
// (on a right click), so the application decides what a click does.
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
    menu_ = std::make_unique<QMenu>();
    for (const orvane::TrayMenuItem& item : items) {
      if (item.isSeparator()) {
        menu_->addSeparator();
        continue;
      }
      connect(menu_->addAction(item.label), &QAction::triggered, this,
              [this, key = item.key] { Q_EMIT menuItemClicked(key); });
    }
    co_return;
  }

  QCoro::Task<> popUpContextMenu() override
  {
    if (menu_)
      menu_->popup(QCursor::pos());
    co_return;
  }

private:
  QSystemTrayIcon icon_;
  std::unique_ptr<QMenu> menu_;
};

}  // namespace

void TrayIconPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  // A desktop without a tray (GNOME without an extension, a bare X server) would hide the icon and
  // with it "Quit", while the close button only minimises: without a tray there is no service, and
  // closing the window ends the program.
  if (!QSystemTrayIcon::isSystemTrayAvailable())
    return;
  OrvanePluginRegistrarAddService(registrar, orvane::TrayIcon::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(new SystemTrayIcon));
}
