#pragma once

#include "platform_export.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace orvane {

// The application's main window, as far as the application may drive it.
class ORVANE_PLATFORM_EXPORT WindowController : public QObject {
  Q_OBJECT
public:
  static inline const QString serviceName = QStringLiteral("window_controller");
  using QObject::QObject;
  ~WindowController() override;

  virtual QCoro::Task<> initialise() = 0;
  // While on, close requests become closeRequested() instead of closing the window.
  virtual QCoro::Task<> setPreventClose(bool prevent) = 0;
  virtual QCoro::Task<> show() = 0;
  virtual QCoro::Task<> restore() = 0;
  virtual QCoro::Task<> focus() = 0;
  virtual QCoro::Task<> minimise() = 0;
  virtual bool isMinimised() const = 0;
  // Destroys the window, which ends the application.
  virtual QCoro::Task<> destroy() = 0;

Q_SIGNALS:
  void closeRequested();
};

}  // namespace orvane
