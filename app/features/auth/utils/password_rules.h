#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The one password check of every form that sets a password: at least 8 characters (code
// points) and at most 72 bytes of UTF-8, the limit of the server's password hash.
class PasswordRules {
public:
  static constexpr int minCharacters = 8;
  static constexpr int maxUtf8Bytes = 72;

  static std::optional<QString> validate(const QString& password);
};

}  // namespace orvane
