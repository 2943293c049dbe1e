#pragma once

#include "security/secret_box.h"
#include "server_context.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>
#include <vector>

namespace orvane::server {

// A password an account made for another app (the OpenSubsonic API under /rest/), as listed.
struct AppPassword {
  QString id;
  QString name;
  QString createdAt;   // ISO-8601 UTC
  QString lastUsedAt;  // empty: never used
};

struct NewAppPassword {
  AppPassword listed;
  QString secret;  // shown once
};

// A stored app password, read back to check a sign-in.
struct AppSecret {
  QString id;
  QString secret;
};

// Passwords for other apps: random (about 99 bits, five groups of four characters without
// look-alikes), made and revoked by their account, stored sealed (SecretBox) so token sign-ins,
// md5(secret + salt), can be checked; also found by their SHA-256, for API-key sign-ins. The
// account password never serves there: it stays an Argon2id hash.
class AppPasswordStore {
public:
  static constexpr int maxPerAccount = 50;

  // Seals with the key of the file (made when there is none). Throws std::runtime_error, naming the
  // file, when it is not the key the database's app passwords were sealed with (a key file replaced
  // or lost would otherwise fail every app password without a word).
  AppPasswordStore(ServerContext& context, const QString& keyFile);

  // Conflict when the account has maxPerAccount already.
  NewAppPassword create(const QString& userId, const QString& name);
  std::vector<AppPassword> ownedBy(const QString& userId) const;
  // NotFound unless the account has it.
  void remove(const QString& userId, const QString& passwordId);
  void removeAllOf(const QString& userId);
  // Every app password of the account, opened.
  std::vector<AppSecret> secretsOf(const QString& userId) const;
  // A password of nobody's (its id is empty), opened as secretsOf opens one: checked against when no
  // account has the name, so timing does not tell which names exist.
  AppSecret standInSecret() const;
  // The account and password id of a secret given whole (an API key); none when no such.
  std::optional<std::pair<QString, QString>> findBySecret(const QString& secret) const;
  // Notes the use, writing it at most once a minute per password (apps sign every request); a
  // write that fails is logged and left, never failing the request.
  void markUsed(const QString& passwordId);

private:
  void requireKeyOfStoredPasswords(const QString& keyFile);

  ServerContext& context_;
  crypto::SecretBox box_;
  QString sealedStandIn_;
  QMutex usesLock_;
  // When each password's use was last written, in seconds.
  QHash<QString, qint64> useWrittenAt_;
};

}  // namespace orvane::server
