#pragma once

#include "core/platform/preferences_store.h"
#include "core/state/state.h"

namespace orvane {

// This device's identity among the account's devices, kept in the preferences.
class RemoteLocalRepository {
public:
  static inline const QString deviceIdKey = QStringLiteral("device-id");

  explicit RemoteLocalRepository(PreferencesStore& preferences) : preferences_(preferences) {}

  // 32 lower-case hexadecimal digits, drawn once from a secure source and then kept for good,
  // whoever signs in.
  QString deviceId();

private:
  PreferencesStore& preferences_;
  QString madeThisRun_;
};

inline const auto remoteLocalRepositoryProvider =
    state::ValueCell<RemoteLocalRepository>::mustBeOverridden(QStringLiteral("remoteLocalRepositoryProvider"));

}  // namespace orvane
