/*
 * Checks a password against the two PasswordRules limits, length first, and returns the message of
 * the first limit broken, or none.
 */
#include "password_rules.h"

#include <QList>

namespace orvane {

std::optional<QString> PasswordRules::validate(const QString& password)
{
  if (password.toUcs4().size() < minCharacters)
    return QStringLiteral("Password must be at least 8 characters");
  // Counted in UTF-8 bytes: 36 letters such as é make 72 bytes and pass, while 37 make 74 and
  // fail.
  if (password.toUtf8().size() > maxUtf8Bytes)
    return QStringLiteral("Password is too long (at most 72 bytes; accented letters count extra)");
  return std::nullopt;
}

}  // namespace orvane
