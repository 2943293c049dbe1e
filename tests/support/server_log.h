#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>

namespace orvane::testing {

// The lines the in-process server writes to its log while this object lives; the reset codes it
// would have e-mailed are read from there.
class ServerLog {
public:
  ServerLog() { previous_ = qInstallMessageHandler(&ServerLog::collect); }
  ~ServerLog() { qInstallMessageHandler(previous_); }

  static QString resetCodeFor(const QString& email)
  {
    static const QRegularExpression code(QStringLiteral("Password reset code for (\\S+): ([0-9A-Z]{4}-[0-9A-Z]{4}-[0-9A-Z]{2})"));
    QString found;
    for (const QString& line : lines()) {
      const auto match = code.match(line);
      if (match.hasMatch() && match.captured(1) == email)
        found = match.captured(2);
    }
    return found;
  }

  // Whether any line written so far holds the text.
  static bool contains(const QString& text) { return count(text) > 0; }
  // How many lines written so far hold the text.
  static qsizetype count(const QString& text)
  {
    qsizetype found = 0;
    for (const QString& line : lines())
      found += line.contains(text) ? 1 : 0;
    return found;
  }

private:
  static QStringList& lines()
  {
    static QStringList collected;
    return collected;
  }
  static void collect(QtMsgType, const QMessageLogContext&, const QString& line) { lines() << line; }

  QtMessageHandler previous_;
};

}  // namespace orvane::testing
