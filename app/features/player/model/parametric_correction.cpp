/*
 * Parses a text parametric correction, line by line, into equaliser settings that are switched on.
 * Blank lines and lines starting with # are skipped, a Preamp line sets the preamp, and each
 * Filter line adds a filter unless it is OFF. Any other line, or a filter outside the settings'
 * bounds, stops the read with CorrectionNotRead, which names the line number and up to 80
 * characters of the line.
 */
#include "parametric_correction.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <optional>

namespace orvane {

namespace {

// Shelves given without a Q get 0.71; a peak must state its Q.
constexpr double defaultShelfQ = 0.71;

// A signed decimal such as -3.5, 12, 4. or .5, with no exponent.
const QString number = QStringLiteral("([-+]?(?:\\d+\\.?\\d*|\\.\\d+))");

std::optional<EqualiserFilter::Type> typeOf(const QString& code)
{
  if (code == u"PK" || code == u"PEQ")
    return EqualiserFilter::Type::Peak;
  if (code == u"LSC" || code == u"LS")
    return EqualiserFilter::Type::LowShelf;
  if (code == u"HSC" || code == u"HS")
    return EqualiserFilter::Type::HighShelf;
  return std::nullopt;
}

// The line's filter, none for one that is OFF; throws when the line does not read.
std::optional<EqualiserFilter> filterOf(const QRegularExpressionMatch& match)
{
  if (match.captured(1).compare(u"OFF", Qt::CaseInsensitive) == 0)
    return std::nullopt;
  const std::optional<EqualiserFilter::Type> type = typeOf(match.captured(2).toUpper());
  // The Q group is optional in filterLine, so it may be uncaptured or empty.
  const bool hasQ = match.hasCaptured(5) && !match.captured(5).isEmpty();
  if (!type || (*type == EqualiserFilter::Type::Peak && !hasQ))
    throw std::invalid_argument("type");
  EqualiserFilter filter{*type, match.captured(3).toDouble(), match.captured(4).toDouble(),
                         hasQ ? match.captured(5).toDouble() : defaultShelfQ};
  // The same bounds as the settings file takes.
  const EqualiserSettings probe{false, std::nullopt, {filter}};
  EqualiserSettings::fromJson(probe.toJson());
  return filter;
}

}  // namespace

EqualiserSettings readParametricCorrection(const QString& text)
{
  static const QRegularExpression preampLine(QStringLiteral("^Preamp:\\s*") + number + QStringLiteral("\\s*dB$"),
                                             QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression filterLine(
      QStringLiteral("^Filter\\s*\\d*:\\s*(ON|OFF)\\s+([A-Z]+)\\s+Fc\\s+") + number + QStringLiteral("\\s*Hz\\s+Gain\\s+") +
          number + QStringLiteral("\\s*dB(?:\\s+Q\\s+") + number + QStringLiteral(")?$"),
      QRegularExpression::CaseInsensitiveOption);

  EqualiserSettings settings;
  settings.on = true;
  const QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r?\\n")));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    const auto refuse = [&] {
      return CorrectionNotRead(QStringLiteral("Line %1 is not a filter or preamp this equaliser can use: %2")
                                   .arg(i + 1)
                                   .arg(line.left(80)));
    };
    if (line.isEmpty() || line.startsWith(u'#'))
      continue;
    if (const QRegularExpressionMatch preamp = preampLine.match(line); preamp.hasMatch()) {
      const double value = preamp.captured(1).toDouble();
      // A preamp beyond ±30 dB is refused, the same bound fromJson keeps.
      if (std::abs(value) > EqualiserSettings::largestGainDb)
        throw refuse();
      settings.preampDb = value;
      continue;
    }
    const QRegularExpressionMatch match = filterLine.match(line);
    if (!match.hasMatch())
      throw refuse();
    try {
      if (const std::optional<EqualiserFilter> filter = filterOf(match))
        settings.filters.append(*filter);
    } catch (const std::invalid_argument&) {
      throw refuse();
    }
    // The count is checked after each append, so the line named is the 21st filter that is on; OFF
    // lines do not count.
    if (settings.filters.size() > EqualiserSettings::mostFilters)
      throw CorrectionNotRead(QStringLiteral("Line %1 is one filter too many: the equaliser takes up to %2.")
                                  .arg(i + 1)
                                  .arg(EqualiserSettings::mostFilters));
  }
  // A file with only OFF filters, only a preamp, or nothing at all is refused.
  if (settings.filters.isEmpty())
    throw CorrectionNotRead(QStringLiteral("The file has no filter that is on."));
  return settings;
}

}  // namespace orvane
