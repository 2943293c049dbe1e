#pragma once

#include <QByteArray>
#include <QString>

namespace orvane::server::crypto {

// Must run once before anything below.
void initialise();

// A slow, salted password hash (Argon2id) and its check.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& hash, const QString& password);

// bytes of randomness as URL-safe base64 without padding (32 bytes: 256 bits).
QString randomToken(int bytes = 32);
QByteArray randomBytes(int count);
// A code of decimal digits, every digit uniformly random.
QString randomDigits(int count);
// Random lower-case hexadecimal, for ids and unguessable file names.
QString randomHex(int bytes);

// What is stored instead of a token or code: its SHA-256 in hexadecimal.
QString digest(const QString& secret);
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace orvane::server::crypto
