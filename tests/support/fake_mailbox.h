#pragma once

#include "event_loop.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace orvane::testing {

// A sendmail stand-in for the reference server (--sendmail): every message it is handed lands in a
// file of this object's folder, where tests read the reset codes that users would get by mail.
class FakeMailbox {
public:
  FakeMailbox()
  {
    QFile script(program());
    script.open(QIODevice::WriteOnly);
    // A message counts once it is whole: it is written aside, then moved into the numbered slot.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "[ \"$1\" = -t ] || exit 3\n"
                                "dir='%1'\n"
                                "cat > \"$dir/incoming.$$\" || exit 1\n"
                                "mv \"$dir/incoming.$$\" \"$dir/message.$(date +%s%N).$$\"\n")
                     .arg(folder_.path())
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  QString program() const { return folder_.filePath(QStringLiteral("sendmail")); }

  // Every whole message so far, oldest first.
  QStringList messages() const
  {
    QStringList texts;
    const QStringList names = QDir(folder_.path()).entryList({QStringLiteral("message.*")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
      QFile file(folder_.filePath(name));
      if (file.open(QIODevice::ReadOnly))
        texts << QString::fromUtf8(file.readAll());
    }
    return texts;
  }

  // Waits (bounded) for a message to the address and returns the newest reset code in it.
  QString waitForResetCode(const QString& email) const
  {
    static const QRegularExpression code(QStringLiteral("reset code is ([0-9A-Z]{4}-[0-9A-Z]{4}-[0-9A-Z]{2})"));
    QString found;
    runUntil([&] {
      for (const QString& message : messages()) {
        if (message.contains(QStringLiteral("To: ") + email + QStringLiteral("\r\n")))
          found = code.match(message).captured(1);
      }
      return !found.isEmpty();
    });
    return found;
  }

private:
  QTemporaryDir folder_;
};

}  // namespace orvane::testing
