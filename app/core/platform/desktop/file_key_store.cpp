/*
 * Keeps the secrets as one JSON object in a file. Every read, write and remove loads the whole
 * file afresh, and each change saves it back whole, so nothing is held in memory between calls.
 * load treats a missing file as empty and moves an unparsable one aside. save writes through
 * QSaveFile, or deletes the file once nothing is left. Failures throw std::runtime_error carrying
 * Qt's error text.
 */
#include "file_key_store.h"

#include "core/utils/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <stdexcept>

namespace orvane {

namespace {

// Read and write for the owner only: the 0600 mode.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::runtime_error failure(const QString& what, const QFileDevice& file)
{
  // what ends with ": ", so the message reads as the prefix followed by Qt's reason.
  return std::runtime_error((what + file.errorString()).toStdString());
}

}  // namespace

FileKeyStore::FileKeyStore(QString path, QObject* parent) : SecureKeyStore(parent), path_(std::move(path)) {}

std::unique_ptr<FileKeyStore> FileKeyStore::unlessKeyringReachable(const SecureKeyStore& keyring, const QString& path)
{
  if (!keyring.isServiceReachable()) {
    logDiagnostic(QStringLiteral("The login is kept in: "),
                  QStringLiteral("a file only this user can read (no keyring service was found)"));
    return std::make_unique<FileKeyStore>(path);
  }
  logDiagnostic(QStringLiteral("The login is kept in: "), QStringLiteral("the system's keyring"));
  // It removes only when a file exists, and logs only when that removal succeeded.
  if (QFile::exists(path) && QFile::remove(path))
    logDiagnostic(QStringLiteral("The login file of a run without a keyring was removed: "), path);
  return nullptr;
}

QJsonObject FileKeyStore::load() const
{
  QFile file(path_);
  if (!file.exists())
    return {};
  if (!file.open(QIODevice::ReadOnly))
    throw failure(QStringLiteral("Could not read the login file: "), file);
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  if (document.isObject())
    return document.object();
  // A damaged file would fail every later sign-in too: it goes aside (for whoever wants to look)
  // and the login starts afresh.
  file.close();
  const QString aside = path_ + QStringLiteral(".damaged");
  // An earlier aside is removed first, because QFile::rename does not replace an existing file;
  // only the latest damaged file is kept.
  QFile::remove(aside);
  if (!QFile::rename(path_, aside))
    throw failure(QStringLiteral("Could not set the damaged login file aside: "), file);
  logDiagnostic(QStringLiteral("The login file was damaged and was set aside: "), aside);
  return {};
}

void FileKeyStore::save(const QJsonObject& entries)
{
  // An empty object deletes the file rather than leaving an empty one behind, so removing the last
  // entry leaves no file.
  if (entries.isEmpty()) {
    QFile::remove(path_);
    return;
  }
  // QSaveFile writes a temporary file beside the target, so the folder must exist first.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile file(path_);
  // The temporary file gets the mode before it holds anything, and the rename keeps it.
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) ||
      file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
    throw failure(QStringLiteral("Could not write the login file: "), file);
}

QCoro::Task<std::optional<QString>> FileKeyStore::read(QString key)
{
  const QJsonValue value = load().value(key);
  // A value that is not a string reads as absent, the same as a missing key.
  co_return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QCoro::Task<> FileKeyStore::write(QString key, QString value)
{
  QJsonObject entries = load();
  entries.insert(key, value);
  save(entries);
  co_return;
}

QCoro::Task<> FileKeyStore::remove(QString key)
{
  QJsonObject entries = load();
  // An absent key writes nothing, so a remove against a missing file does not create one.
  if (entries.contains(key)) {
    entries.remove(key);
    save(entries);
  }
  co_return;
}

}  // namespace orvane
