#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <cstddef>

namespace orvane::server::crypto {

// Must run once before anything below.
void initialise();

// How much work and memory one password hash takes. The cost is stored inside each hash, so a
// check always repeats the work the hash was made with.
struct PasswordCost {
  unsigned long long operations;
  std::size_t memoryBytes;

  // What a server uses: slow enough to make guessing stolen hashes expensive.
  static PasswordCost interactive();
  // The least libsodium allows; for throwaway servers (tests) that hash hundreds of passwords.
  static PasswordCost lightest();
};

// A slow, salted password hash (Argon2id) and its check.
QString hashPassword(const QString& password, PasswordCost cost);
bool verifyPassword(const QString& hash, const QString& password);

// bytes of randomness as URL-safe base64 without padding (32 bytes: 256 bits).
QString randomToken(int bytes = 32);
QByteArray randomBytes(int count);
// count characters of the alphabet, each uniformly random.
QString randomCharacters(QLatin1StringView alphabet, int count);
// Random lower-case hexadecimal, for ids and unguessable file names.
QString randomHex(int bytes);

// What is stored instead of a token or code: its SHA-256 in hexadecimal.
QString digest(const QString& secret);
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace orvane::server::crypto
