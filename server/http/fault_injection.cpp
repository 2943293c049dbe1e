/*
 * Parses fault rules of the form "[METHOD] PATH:EFFECT,…" into Fault records and finds the first
 * one that matches a request. Each rule's path becomes an anchored regular expression, and a
 * malformed rule throws std::invalid_argument quoting the rule. match tries rules in the order
 * they were added, so an earlier broad rule shadows a later specific one.
 */
#include "fault_injection.h"

#include <QFile>

#include <stdexcept>

namespace orvane::server {

namespace {

[[noreturn]] void refuse(const QString& rule, const char* reason)
{
  throw std::invalid_argument(("Bad fault rule \"" + rule.toStdString() + "\": " + reason));
}

}  // namespace

void FaultInjection::addRule(const QString& rule)
{
  // The split is at the last colon, so a path pattern may contain colons. A colon at position 0,
  // or no colon, leaves no path.
  const qsizetype colon = rule.lastIndexOf(u':');
  if (colon <= 0)
    refuse(rule, "expected PATH:EFFECT");
  Fault fault;
  QString target = rule.left(colon).trimmed();
  // A space before the path splits off a method, which is upper-cased so "get /x" matches GET.
  if (const qsizetype space = target.indexOf(u' '); space > 0) {
    fault.method = target.left(space).toUpper().toLatin1();
    target = target.mid(space + 1).trimmed();
  }
  // The ^ and $ anchors make the pattern match the whole path, not just a part of it.
  fault.path = QRegularExpression(u'^' + target + u'$');
  if (!fault.path.isValid())
    refuse(rule, "the path is not a valid regular expression");

  for (const QString& effect : rule.mid(colon + 1).split(u',', Qt::SkipEmptyParts)) {
    const QString name = effect.section(u'=', 0, 0).trimmed();
    bool ok = true;
    // drop ignores any value. delay needs a number of 0 or more, and status a number from 100 to
    // 599, so "status=600" or "delay=x" throws.
    const int value = effect.section(u'=', 1).trimmed().toInt(&ok);
    if (name == QStringLiteral("drop"))
      fault.drop = true;
    else if (name == QStringLiteral("delay") && ok && value >= 0)
      fault.delayMs = value;
    else if (name == QStringLiteral("status") && ok && value >= 100 && value <= 599)
      fault.status = value;
    else
      refuse(rule, "effects are drop, delay=MS and status=CODE");
  }
  faults_.push_back(std::move(fault));
}

void FaultInjection::addRulesFromFile(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::invalid_argument(("Cannot read fault file " + path.toStdString()));
  // Blank lines and lines starting with # are skipped. The first bad rule throws, and the rules
  // before it stay added.
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QString rule = QString::fromUtf8(line).trimmed();
    if (!rule.isEmpty() && !rule.startsWith(u'#'))
      addRule(rule);
  }
}

const Fault* FaultInjection::match(const QByteArray& method, const QString& path) const
{
  for (const Fault& fault : faults_) {
    if ((fault.method.isEmpty() || fault.method == method) && fault.path.match(path).hasMatch())
      return &fault;
  }
  return nullptr;
}

}  // namespace orvane::server
