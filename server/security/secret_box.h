#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane::server::crypto {

// Seals short secrets (XChaCha20-Poly1305, libsodium) with a key kept in a file of its own: the
// secrets other apps sign in with must be read back to check token sign-ins (md5 of the secret and
// a salt), so they cannot be hashed like passwords. A stolen database alone does not give them.
class SecretBox {
public:
  // The key of the file, made (32 random bytes, mode 0600) when there is none. Servers sharing one
  // database must share the file too. Throws std::runtime_error when it cannot be read or made, or
  // when users other than the owner have any access to it.
  static SecretBox fromKeyFile(const QString& path);

  // Tells this key from any other without giving it away (a MAC of a fixed text under it, in hex),
  // so a key file that was replaced is found out before any secret fails to open.
  QString keyCheck() const;

  // Random nonce + ciphertext, in base64.
  QString seal(const QByteArray& plain) const;
  // None for text that was not sealed with this key.
  std::optional<QByteArray> open(const QString& sealed) const;

private:
  explicit SecretBox(QByteArray key) : key_(std::move(key)) {}
  QByteArray key_;
};

}  // namespace orvane::server::crypto
