#pragma once

#include "core/failure/outcome.h"
#include "core/network/api_client.h"
#include "core/state/state.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace orvane {

// A password the account made for another app (a phone's music app), as the server lists it.
struct AppPasswordEntry {
  QString id;
  QString name;
  QString createdAt;   // ISO-8601 UTC
  QString lastUsedAt;  // empty: never used

  static AppPasswordEntry fromJson(const QJsonObject& object);
};

struct CreatedAppPassword {
  AppPasswordEntry entry;
  QString password;  // the server shows it this once
};

// The client of "/auth/app-passwords". Nothing here throws.
class AppPasswordsRemoteRepository {
public:
  explicit AppPasswordsRemoteRepository(Clock& clock) : api_(clock) {}

  QCoro::Task<Outcome<QList<AppPasswordEntry>>> list(QString token);
  QCoro::Task<Outcome<CreatedAppPassword>> create(QString name, QString token);
  QCoro::Task<Outcome<void>> remove(QString id, QString token);

private:
  ApiClient api_;
};

inline const state::ValueCell<AppPasswordsRemoteRepository> appPasswordsRemoteRepositoryProvider{
    QStringLiteral("appPasswordsRemoteRepositoryProvider"), state::Lifetime::Dropped, [](state::Ref& ref) {
      return std::make_shared<AppPasswordsRemoteRepository>(*ref.read(state::clockProvider));
    }};

}  // namespace orvane
