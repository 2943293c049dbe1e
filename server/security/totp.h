#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane::server::totp {

inline constexpr int stepSeconds = 30;

QString base32Encode(const QByteArray& bytes);
// Throws std::invalid_argument for text that is not base32.
QByteArray base32Decode(const QString& text);

// The six-digit code of the secret at Unix time (RFC 6238, HMAC-SHA1).
QString codeAt(const QByteArray& secret, qint64 unixSeconds);
// The time step (Unix time / 30) whose code this is, among the current step and one step either
// side; none when the code is none of theirs.
std::optional<qint64> matchingStep(const QByteArray& secret, const QString& code, qint64 unixSeconds);

QString otpauthUri(const QString& account, const QString& base32Secret);

}  // namespace orvane::server::totp
