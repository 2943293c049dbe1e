/*
 * Parses NAME=value text into one process-wide table held in a function-local static. load reads a
 * file and hands its text to loadFromText, which replaces the whole table at once. get answers
 * none before any load and for absent names.
 */
#include "dot_env.h"

#include <QFile>

namespace orvane {

namespace {

std::optional<QHash<QString, QString>>& environment()
{
  static std::optional<QHash<QString, QString>> values;
  return values;
}

QString unquoted(const QString& value)
{
  // The size check keeps a lone quote character as it is.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

}  // namespace

void DotEnv::load(const QString& path)
{
  QFile file(path);
  loadFromText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
}

void DotEnv::loadFromText(const QString& text)
{
  QHash<QString, QString> values;
  for (const QString& rawLine : text.split(u'\n')) {
    const QString line = rawLine.trimmed();
    const qsizetype equals = line.indexOf(u'=');
    // equals <= 0 skips lines with no "=" as well as lines starting with "=" (an empty name).
    // "A=b=c" keeps "b=c" as the value.
    if (line.isEmpty() || line.startsWith(u'#') || equals <= 0)
      continue;
    values.insert(line.left(equals).trimmed(), unquoted(line.mid(equals + 1).trimmed()));
  }
  environment() = std::move(values);
}

void DotEnv::reset() { environment().reset(); }

bool DotEnv::isLoaded() { return environment().has_value(); }

std::optional<QString> DotEnv::get(const QString& name)
{
  const auto& values = environment();
  if (!values || !values->contains(name))
    return std::nullopt;
  return values->value(name);
}

}  // namespace orvane
