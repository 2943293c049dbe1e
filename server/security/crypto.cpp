/*
 * Wraps libsodium for password hashing, random values, SHA-256 digests and constant-time
 * comparison, converting between Qt strings and the byte buffers libsodium takes. Passwords and
 * secrets are turned into UTF-8 before hashing. initialise must succeed before any other function
 * here is called.
 */
#include "crypto.h"

#include <sodium.h>

#include <stdexcept>

namespace orvane::server::crypto {

void initialise()
{
  // sodium_init returns 1 when the library is already initialised; only a negative result throws,
  // so a second call is harmless.
  if (sodium_init() < 0)
    throw std::runtime_error("libsodium could not start");
}

PasswordCost PasswordCost::interactive()
{
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::lightest() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

QString hashPassword(const QString& password, PasswordCost cost)
{
  const QByteArray utf8 = password.toUtf8();
  // crypto_pwhash_str writes a NUL-terminated ASCII string that fits in STRBYTES, and fromLatin1
  // reads it up to that terminator.
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()), cost.operations,
                        cost.memoryBytes) != 0)
    throw std::runtime_error("Out of memory while hashing a password");
  return QString::fromLatin1(hash);
}

bool verifyPassword(const QString& hash, const QString& password)
{
  const QByteArray utf8 = password.toUtf8();
  // The algorithm, cost and salt are read back from the stored string. A wrong password and a
  // malformed hash both give false.
  return crypto_pwhash_str_verify(hash.toLatin1().constData(), utf8.constData(),
                                  static_cast<unsigned long long>(utf8.size())) == 0;
}

QByteArray randomBytes(int count)
{
  QByteArray bytes(count, Qt::Uninitialized);
  randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
  return bytes;
}

QString randomToken(int bytes)
{
  // 32 bytes become 43 characters, using "-" and "_" in place of "+" and "/".
  return QString::fromLatin1(randomBytes(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomCharacters(QLatin1StringView alphabet, int count)
{
  QString characters;
  // randombytes_uniform returns an unbiased index in [0, size). For example, an alphabet of ten
  // digits and a count of 6 gives six independent digits.
  for (int i = 0; i < count; ++i)
    characters += alphabet.at(randombytes_uniform(static_cast<uint32_t>(alphabet.size())));
  return characters;
}

QString randomHex(int bytes) { return QString::fromLatin1(randomBytes(bytes).toHex()); }

QString digest(const QString& secret)
{
  const QByteArray utf8 = secret.toUtf8();
  unsigned char out[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(utf8.constData()),
                     static_cast<unsigned long long>(utf8.size()));
  // The 32-byte digest becomes 64 lower-case hex characters.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
  // Differing lengths return false at once. Equal-length inputs are compared in time that does not
  // depend on where they differ.
  return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

}  // namespace orvane::server::crypto
