/*
 * Keeps secrets in the system key store through QtKeychain, one job per read, write or delete
 * under the service name "Orvane Music". Each job is started, its finished signal is awaited as a
 * coroutine, and then its error decides the result: a missing entry is a normal answer, and any
 * other failure is thrown as std::runtime_error. On Linux, whether a store can be reached at all
 * is asked once of the session bus and kept for the life of the process.
 */
#include "plugins.h"

#include "core/platform/secure_key_store.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

#include <memory>
#include <stdexcept>

namespace {

// Deletes a job through the event loop rather than at once, so a job is not freed from inside its
// own finished signal, which is what resumed the coroutine.
struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

// Secrets in the system's key store (Secret Service or KWallet; Credential Manager on Windows).
class KeychainStore final : public orvane::SecureKeyStore {
public:
  QCoro::Task<std::optional<QString>> read(QString key) override
  {
    std::unique_ptr<QKeychain::ReadPasswordJob, DeleteLater> job(new QKeychain::ReadPasswordJob(service));
    // QtKeychain jobs delete themselves after finishing by default. Turning that off leaves the
    // unique_ptr as the only owner, so the job can still be read after the await.
    job->setAutoDelete(false);
    job->setKey(key);
    co_await run(*job);
    // An absent key reads as nullopt instead of an error, so callers can tell "not stored" apart
    // from a failure.
    if (job->error() == QKeychain::EntryNotFound)
      co_return std::nullopt;
    throwOnError(*job);
    co_return job->textData();
  }

  QCoro::Task<> write(QString key, QString value) override
  {
    std::unique_ptr<QKeychain::WritePasswordJob, DeleteLater> job(new QKeychain::WritePasswordJob(service));
    job->setAutoDelete(false);
    job->setKey(key);
    job->setTextData(value);
    co_await run(*job);
    throwOnError(*job);
  }

  QCoro::Task<> remove(QString key) override
  {
    std::unique_ptr<QKeychain::DeletePasswordJob, DeleteLater> job(new QKeychain::DeletePasswordJob(service));
    job->setAutoDelete(false);
    job->setKey(key);
    co_await run(*job);
    // Deleting a key that is already absent counts as success.
    if (job->error() != QKeychain::EntryNotFound)
      throwOnError(*job);
  }

  bool isServiceReachable() const override
  {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;  // the Credential Manager and the Keychain are always there
#else
    // The services the key store speaks to here, running or started on demand by the bus.
    static const bool reachable = [] {
      // The result is kept in a function-level static, so the bus is queried only on the first
      // call and later changes on the bus are not seen.
      QDBusConnection bus = QDBusConnection::sessionBus();
      if (!bus.isConnected())
        return false;
      QDBusConnectionInterface* names = bus.interface();
      const QStringList startable = names->activatableServiceNames();
      for (const QString& name : {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
                                  QStringLiteral("org.kde.kwalletd6")}) {
        if (names->isServiceRegistered(name) || startable.contains(name))
          return true;
      }
      return false;
    }();
    return reachable;
#endif
  }

private:
  static inline const QString service = QStringLiteral("Orvane Music");

  // The awaitable is made before start(), so a job that finishes during start() still resumes the
  // coroutine.
  static QCoro::Task<> run(QKeychain::Job& job)
  {
    auto finished = qCoro(&job, &QKeychain::Job::finished);
    job.start();
    co_await std::move(finished);
  }

  static void throwOnError(const QKeychain::Job& job)
  {
    if (job.error() != QKeychain::NoError)
      throw std::runtime_error(job.errorString().toStdString());
  }
};

}  // namespace

void SecureStoragePluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  OrvanePluginRegistrarAddService(registrar, orvane::SecureKeyStore::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(new KeychainStore));
}
