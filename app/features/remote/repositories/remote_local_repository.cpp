/*
 * Gives this device a lasting id. The stored preference is used when present. Otherwise a new id
 * is made from the system's random source, held in memory for the run and written to the
 * preferences.
 */
#include "remote_local_repository.h"

#include "core/utils/diagnostics.h"

#include <QRandomGenerator>

#include <array>

namespace orvane {

QString RemoteLocalRepository::deviceId()
{
  // An empty stored value counts as none, and a new id is made.
  if (const auto stored = preferences_.getString(deviceIdKey); stored && !stored->isEmpty())
    return *stored;
  // If storing failed earlier in this run, later calls still return the same id.
  if (!madeThisRun_.isEmpty())
    return madeThisRun_;
  std::array<quint32, 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  // Four 32-bit words make 16 bytes, which toHex writes as 32 lower-case hexadecimal digits.
  madeThisRun_ = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex());
  try {
    preferences_.setString(deviceIdKey, madeThisRun_);
  } catch (const std::runtime_error& error) {
    // This run keeps the id; the next run makes a new one.
    logDiagnostic(QStringLiteral("Could not keep the device id: "), QString::fromUtf8(error.what()));
  }
  return madeThisRun_;
}

}  // namespace orvane
