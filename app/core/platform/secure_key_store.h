#pragma once

#include "platform_export.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvane {

// The system's store for secrets (Secret Service / KWallet, Credential Manager). Every
// operation throws std::runtime_error with the store's reason when it fails.
class ORVANE_PLATFORM_EXPORT SecureKeyStore : public QObject {
  Q_OBJECT
public:
  static inline const QString serviceName = QStringLiteral("secure_storage");
  using QObject::QObject;
  ~SecureKeyStore() override;

  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  virtual QCoro::Task<> remove(QString key) = 0;
  // False when the system has no keyring service to keep secrets in (minimal desktops): every
  // operation would fail, and the app keeps the login another way.
  virtual bool isServiceReachable() const { return true; }
};

}  // namespace orvane
