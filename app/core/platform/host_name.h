/*
 * Declares an exported abstract QObject service whose one method, name(), returns a string.
 */
#pragma once

#include "platform_export.h"

#include <QObject>
#include <QString>

namespace orvane {

class ORVANE_PLATFORM_EXPORT HostName : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~HostName() override;

  virtual QString name() const = 0;
};

}  // namespace orvane
