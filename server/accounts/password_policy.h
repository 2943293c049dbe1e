#pragma once

#include <QString>

#include <optional>

namespace orvane::server {

// At least 8 characters (code points) and at most 72 bytes of UTF-8, as the clients check too.
std::optional<QString> passwordProblem(const QString& password);
bool isPlausibleEmail(const QString& email);

}  // namespace orvane::server
