/*
 * Turns a settings file into command-line arguments: each "name = value" line becomes "--name"
 * followed by the value, in file order. Blank and "#" lines are skipped. Any other line that
 * misses the pattern, names config or has an empty value stops the whole read.
 */
#include "config_file.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace orvane::server {

QStringList argumentsFromConfig(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw std::runtime_error("Cannot read the settings file " + path.toStdString());
  static const QRegularExpression setting(QStringLiteral("^([a-z][a-z-]*)\\s*=\\s*(.*)$"));
  QStringList arguments;
  int number = 0;
  while (!file.atEnd()) {
    // Every line is counted, skipped ones too, so the number in an error is the file's own line
    // number.
    ++number;
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
      continue;
    const QRegularExpressionMatch match = setting.match(line);
    // A switch or a second settings file has no place here.
    if (!match.hasMatch() || match.captured(1) == QStringLiteral("config") || match.captured(2).isEmpty())
      throw std::runtime_error(QStringLiteral("Line %1 of %2 is not \"name = value\"").arg(number).arg(path).toStdString());
    // For example, "port = 8765" adds "--port" and then "8765".
    arguments << QStringLiteral("--") + match.captured(1) << match.captured(2).trimmed();
  }
  return arguments;
}

}  // namespace orvane::server
