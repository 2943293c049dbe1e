#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane::server {

// The extension of a PNG, JPEG or WebP image, told by its first bytes (clients send every cover
// as application/octet-stream); none for anything else.
std::optional<QString> imageExtensionOf(const QByteArray& bytes);

}  // namespace orvane::server
