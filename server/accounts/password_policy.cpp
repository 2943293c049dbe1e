/*
 * Checks a password's length and an e-mail address's rough shape; both are pure functions of their
 * argument.
 */
#include "password_policy.h"

#include <QList>
#include <QRegularExpression>

namespace orvane::server {

std::optional<QString> passwordProblem(const QString& password)
{
  // Counts code points, so a character outside the BMP counts once, while the upper bound counts
  // UTF-8 bytes, where an accented letter takes two.
  if (password.toUcs4().size() < 8)
    return QStringLiteral("Password must be at least 8 characters");
  if (password.toUtf8().size() > 72)
    return QStringLiteral("Password is too long (at most 72 bytes; accented letters count extra)");
  return std::nullopt;
}

bool isPlausibleEmail(const QString& email)
{
  static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  return email.size() <= 254 && shape.match(email).hasMatch();
}

}  // namespace orvane::server
