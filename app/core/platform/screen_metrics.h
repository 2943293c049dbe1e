#pragma once

#include "platform_export.h"

#include <QObject>
#include <QRect>

namespace orvane {

class ORVANE_PLATFORM_EXPORT ScreenMetrics : public QObject {
  Q_OBJECT
public:
  static inline const QString serviceName = QStringLiteral("screen_metrics");
  using QObject::QObject;
  ~ScreenMetrics() override;

  // Dots per inch of the screen that shows the window.
  virtual int dotsPerInch() const = 0;
  // The available area of that screen in logical pixels.
  virtual QRect availableGeometry() const = 0;
};

}  // namespace orvane
