#pragma once

#include "platform_export.h"

#include <QObject>
#include <QString>

namespace orvane {

class ORVANE_PLATFORM_EXPORT StandardFolders : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~StandardFolders() override;

  // The folder for the application's own files; throws std::runtime_error when there is none.
  virtual QString applicationSupport() const = 0;
  // The user's folder for sockets and locks of running programs; gone when the user logs out.
  virtual QString runtime() const = 0;
};

}  // namespace orvane
