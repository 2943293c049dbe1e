/*
 * Tells a cover's format from the signature at the start of its bytes and returns the extension to
 * store it under, or none.
 */
#include "image_kind.h"

namespace orvane::server {

std::optional<QString> imageExtensionOf(const QByteArray& bytes)
{
  if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
    return QStringLiteral("png");
  if (bytes.startsWith("\xff\xd8\xff"))
    return QStringLiteral("jpg");
  if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
    return QStringLiteral("webp");
  return std::nullopt;
}

}  // namespace orvane::server
