/*
 * Implements time-based one-time codes: base32 for the secret shown to users, the six-digit code
 * of a 30-second step through HMAC-SHA1, a check that also accepts the neighbouring steps, and the
 * otpauth URI that authenticator apps scan.
 */
#include "totp.h"

#include "crypto.h"

#include <QMessageAuthenticationCode>
#include <QUrl>

#include <cstring>

#include <stdexcept>

namespace orvane::server::totp {

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

}  // namespace

// Five bits make each character. Leftover bits are padded with zeros on the right, and no "=" is
// added. For example, the byte 0xFF gives "7" from its top five bits, then 111 padded to 11100 =
// 28 gives "4", so "74".
QString base32Encode(const QByteArray& bytes)
{
  QString out;
  int buffer = 0;
  int bits = 0;
  for (const char byte : bytes) {
    buffer = (buffer << 8) | static_cast<unsigned char>(byte);
    bits += 8;
    while (bits >= 5) {
      out += QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]);
      bits -= 5;
    }
  }
  if (bits > 0)
    out += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
  return out;
}

QByteArray base32Decode(const QString& text)
{
  QByteArray out;
  int buffer = 0;
  int bits = 0;
  // Input is upper-cased, so lower-case is accepted, and "=" and spaces are skipped. Bits left
  // over at the end that do not fill a byte are dropped, so "74" decodes back to the single byte
  // 0xFF.
  for (const QChar character : text.toUpper()) {
    if (character == u'=' || character == u' ')
      continue;
    // strchr would match the string's terminating NUL, so a NUL character is rejected explicitly.
    const char* found = character.unicode() < 128 ? std::strchr(alphabet, character.toLatin1()) : nullptr;
    if (!found || character == QChar(0))
      throw std::invalid_argument("not base32");
    buffer = (buffer << 5) | static_cast<int>(found - alphabet);
    bits += 5;
    if (bits >= 8) {
      out += static_cast<char>((buffer >> (bits - 8)) & 0xFF);
      bits -= 8;
    }
  }
  return out;
}

QString codeAt(const QByteArray& secret, qint64 unixSeconds)
{
  // The counter is the number of 30-second steps; for example, t = 59 gives step 1.
  const quint64 counter = static_cast<quint64>(unixSeconds / stepSeconds);
  // The counter is written as 8 big-endian bytes.
  QByteArray message(8, '\0');
  for (int i = 7; i >= 0; --i)
    message[i] = static_cast<char>((counter >> (8 * (7 - i))) & 0xFF);
  const QByteArray mac = QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha1);
  // The low four bits of the last of SHA-1's 20 bytes choose an offset from 0 to 15. The four
  // bytes starting there, with the top bit cleared, are reduced modulo 1,000,000 and padded to six
  // digits.
  const int offset = mac[19] & 0x0F;
  const quint32 binary = ((static_cast<quint32>(mac[offset]) & 0x7F) << 24) |
                         ((static_cast<quint32>(mac[offset + 1]) & 0xFF) << 16) |
                         ((static_cast<quint32>(mac[offset + 2]) & 0xFF) << 8) |
                         (static_cast<quint32>(mac[offset + 3]) & 0xFF);
  return QStringLiteral("%1").arg(binary % 1'000'000, 6, 10, QLatin1Char('0'));
}

std::optional<qint64> matchingStep(const QByteArray& secret, const QString& code, qint64 unixSeconds)
{
  std::optional<qint64> matched;
  // Every window is compared, so the time taken does not tell which one matched.
  for (int offset = -1; offset <= 1; ++offset) {
    // At t = 90 this tries steps 2, 3 and 4. When more than one matches, the last match wins.
    const qint64 at = unixSeconds + offset * stepSeconds;
    if (crypto::constantTimeEquals(codeAt(secret, at).toLatin1(), code.toLatin1()))
      matched = at / stepSeconds;
  }
  return matched;
}

QString otpauthUri(const QString& account, const QString& base32Secret)
{
  // The account name is percent-encoded; the base32 secret goes in unchanged.
  return QStringLiteral("otpauth://totp/Orvane%20Music:%1?secret=%2&issuer=Orvane%20Music&digits=6&period=30")
      .arg(QString::fromLatin1(QUrl::toPercentEncoding(account)), base32Secret);
}

}  // namespace orvane::server::totp
