#pragma once

#include "account_store.h"

#include "server_context.h"

#include <QStringList>

#include <optional>

namespace orvane::server {

// A sign-in whose password was right and that waits for its authenticator code.
struct PendingSecondStep {
  QString userId;
  qint64 expiresAt = 0;
  int wrongCodes = 0;
  QString secret;  // the account's authenticator key, base32
};

struct SecondStepSetup {
  QString secret;  // base32
  QString uri;
  QStringList recoveryCodes;
};

// The authenticator step: its pending sign-ins (tokens kept as digests) and recovery codes.
class SecondStepStore {
public:
  static constexpr qint64 pendingSeconds = 5 * 60;
  static constexpr int recoveryCodeCount = 8;

  explicit SecondStepStore(ServerContext& context) : context_(context) {}

  // Returns the token the client answers with.
  QString open(const QString& userId);
  std::optional<PendingSecondStep> find(const QString& token) const;
  void countWrongCode(const QString& token);
  void close(const QString& token);
  // True for a time step later than every step the account signed in with before, which it
  // becomes: a code seen once (over a shoulder, in a log) does not sign in again.
  bool claimStep(const QString& userId, qint64 step);
  // True once for each recovery code of the account (compared without regard to case).
  bool useRecoveryCode(const QString& userId, const QString& code);
  // Turns the step on (again) with a new key and new recovery codes.
  SecondStepSetup enable(const Account& account);
  void purgeExpired();

private:
  ServerContext& context_;
};

}  // namespace orvane::server
