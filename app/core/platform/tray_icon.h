/*
 * Declares the tray icon service: coroutine calls set its icon, tool tip and context menu and pop
 * the menu up. Signals report mouse presses and, by key, clicked menu items.
 */
#pragma once

#include "platform_export.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace orvane {

struct TrayMenuItem {
  QString key;  // empty for a separator
  QString label;
  // A default item has an empty key, so isSeparator() holds for it.
  static TrayMenuItem separator() { return {}; }
  bool isSeparator() const { return key.isEmpty(); }
  bool operator==(const TrayMenuItem&) const = default;
};

class ORVANE_PLATFORM_EXPORT TrayIcon : public QObject {
  Q_OBJECT
public:
  static inline const QString serviceName = QStringLiteral("tray_icon");
  using QObject::QObject;
  ~TrayIcon() override;

  virtual QCoro::Task<> setIcon(QString path) = 0;
  virtual QCoro::Task<> setToolTip(QString text) = 0;
  virtual QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) = 0;
  virtual QCoro::Task<> popUpContextMenu() = 0;

Q_SIGNALS:
  void leftMouseDown();
  void rightMouseDown();
  void menuItemClicked(const QString& key);
};

}  // namespace orvane
