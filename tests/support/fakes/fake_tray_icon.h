/*
 * A tray icon that only remembers the last icon path, tool tip and menu it was given, and counts
 * menu pop-ups; each call finishes at once.
 */
#pragma once

#include "core/platform/tray_icon.h"

#include <QStringList>

namespace orvane::testing {

class FakeTrayIcon final : public TrayIcon {
public:
  QString iconPath;
  QString toolTip;
  QList<TrayMenuItem> menu;
  int menuPopUps = 0;

  QCoro::Task<> setIcon(QString path) override
  {
    iconPath = path;
    co_return;
  }
  QCoro::Task<> setToolTip(QString text) override
  {
    toolTip = text;
    co_return;
  }
  QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) override
  {
    menu = items;
    co_return;
  }
  QCoro::Task<> popUpContextMenu() override
  {
    ++menuPopUps;
    co_return;
  }
};

}  // namespace orvane::testing
