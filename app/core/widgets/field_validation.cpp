/*
 * Text that is blank or only whitespace fails before the extra check runs. acceptedName trims its
 * text, so "  Rock " is accepted as "Rock".
 */
#include "field_validation.h"

namespace orvane {

std::optional<QString> fieldError(const QString& hint, const QString& text, const ExtraCheck& extraCheck)
{
  if (text.trimmed().isEmpty())
    return hint + QStringLiteral(" is missing");
  return extraCheck ? extraCheck(text) : std::nullopt;
}

std::optional<QString> acceptedName(const QString& text)
{
  const QString name = text.trimmed();
  if (name.isEmpty())
    return std::nullopt;
  return name;
}

}  // namespace orvane
