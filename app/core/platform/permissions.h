#pragma once

#include "platform_export.h"

#include <QObject>
#include <QString>

namespace orvane {

class ORVANE_PLATFORM_EXPORT Permissions : public QObject {
  Q_OBJECT
public:
  static inline const QString serviceName = QStringLiteral("permissions");
  using QObject::QObject;
  ~Permissions() override;

  // Whether the named permission ("storage", "notifications", …) is granted.
  virtual bool isGranted(const QString& permission) const = 0;
};

}  // namespace orvane
