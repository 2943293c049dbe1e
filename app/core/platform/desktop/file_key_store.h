#pragma once

#include "core/platform/secure_key_store.h"

#include <QJsonObject>

#include <memory>

namespace orvane {

// Secrets in a file that only this user may read (mode 0600), for desktops without a keyring
// service, where nothing better exists: without it the login would be forgotten at every start.
// Rewritten atomically on every change, and deleted when its last entry goes; a damaged file is
// set aside, so the next sign-in can be kept again.
class FileKeyStore final : public SecureKeyStore {
  Q_OBJECT
public:
  explicit FileKeyStore(QString path, QObject* parent = nullptr);

  // The store for the login at that path when the keyring has no service to keep it; none when it
  // has, and then a file left by a run without one goes, so no login outlives its sign-out there.
  static std::unique_ptr<FileKeyStore> unlessKeyringReachable(const SecureKeyStore& keyring, const QString& path);

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

private:
  QJsonObject load() const;
  void save(const QJsonObject& entries);

  QString path_;
};

}  // namespace orvane
