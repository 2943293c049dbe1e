/*
 * An abstract clipboard for the platform services; implementations put text on a clipboard through
 * setText.
 */
#pragma once

#include "platform_export.h"

#include <QObject>
#include <QString>

namespace orvane {

class ORVANE_PLATFORM_EXPORT Clipboard : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~Clipboard() override;

  virtual void setText(const QString& text) = 0;
};

}  // namespace orvane
