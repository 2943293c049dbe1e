#pragma once

#include "platform_export.h"

#include <QObject>
#include <QUrl>

namespace orvane {

class ORVANE_PLATFORM_EXPORT UrlOpener : public QObject {
  Q_OBJECT
public:
  static inline const QString serviceName = QStringLiteral("url_opener");
  using QObject::QObject;
  ~UrlOpener() override;

  // Opens the address in the system's handler; false when none took it.
  virtual bool open(const QUrl& url) = 0;
};

}  // namespace orvane
