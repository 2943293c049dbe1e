#pragma once

#include "server_context.h"

#include <QString>

#include <optional>

namespace orvane::server {

struct Account {
  QString id;
  QString name;
  QString email;
};

// What a sign-in is checked against.
struct StoredCredentials {
  QString userId;
  QString passwordHash;
};

// The accounts themselves. Addresses are compared without regard to case.
class AccountStore {
public:
  explicit AccountStore(ServerContext& context) : context_(context) {}

  bool emailTaken(const QString& email) const;
  // Returns the new account's id.
  QString create(const QString& name, const QString& email, const QString& passwordHash);
  // NotFound for an unknown id.
  Account find(const QString& userId) const;
  std::optional<Account> findByEmail(const QString& email) const;
  std::optional<StoredCredentials> credentialsFor(const QString& email) const;
  QString passwordHashOf(const QString& userId) const;
  void setPasswordHash(const QString& userId, const QString& passwordHash);
  // The authenticator key (base32) of an account with the second step on; empty otherwise.
  QString secondStepSecretOf(const QString& userId) const;
  // Records a sign-up attempt from the source; returns the source's attempts within the hour,
  // this one included.
  int recordSignUpAttempt(const QString& source);
  // Songs, favourites, playlists and sessions go with the account (foreign keys cascade); the
  // songs' media files are the caller's to remove.
  void remove(const QString& userId);

  // Forgets sign-up attempts older than an hour.
  void purgeExpired();

private:
  ServerContext& context_;
};

}  // namespace orvane::server
