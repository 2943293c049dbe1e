// One copy of the app per user: a later start hands over to the running one, and the lock of a
// copy that was killed is taken over.
#include "core/single_instance.h"

#include "support/event_loop.h"
#include "support/pending.h"
#include "support/fakes/diagnostics_capture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// The process id of a program that has already ended.
qint64 endedProcessId()
{
  QProcess process;
  process.start(QStringLiteral("/bin/true"));
  process.waitForFinished();
  return process.processId() > 0 ? process.processId() : 999'999;
}

TEST(SingleInstance, ALaterStartHandsOverToTheRunningCopy)
{
  QTemporaryDir folder;
  SingleInstance running(folder.path(), folder.path());
  ASSERT_EQ(finished(running.claim()), SingleInstance::Claim::first);
  QSignalSpy asked(&running, &SingleInstance::activationRequested);

  for (int start = 1; start <= 2; ++start) {
    SingleInstance later(folder.path(), folder.path());
    EXPECT_TRUE(later.handOverToRunningCopy());
    EXPECT_TRUE(runUntil([&] { return asked.size() == start; }));
  }
  // Started together with the running copy, a later one finds the lock taken instead.
  SingleInstance together(folder.path(), folder.path());
  EXPECT_EQ(finished(together.claim()), SingleInstance::Claim::handedOver);
  EXPECT_TRUE(runUntil([&] { return asked.size() == 3; }));
}

TEST(SingleInstance, TheLockOfAKilledCopyIsTakenOver)
{
  QTemporaryDir folder;
  // What a killed copy leaves: a lock naming a process that is gone, and its socket file.
  QFile lock(QDir(folder.path()).filePath(QStringLiteral("orvane-music.lock")));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write(QByteArray::number(endedProcessId()) + "\norvane-music\n" + QSysInfo::machineHostName().toUtf8() + '\n' +
             QSysInfo::machineUniqueId() + '\n');
  lock.close();
  QFile socket(QDir(folder.path()).filePath(QStringLiteral("orvane-music.socket")));
  ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
  socket.close();

  SingleInstance restarted(folder.path(), folder.path());
  EXPECT_FALSE(restarted.handOverToRunningCopy()) << "the socket file of a killed copy answers nothing";
  ASSERT_EQ(finished(restarted.claim()), SingleInstance::Claim::first);
  QSignalSpy asked(&restarted, &SingleInstance::activationRequested);
  SingleInstance later(folder.path(), folder.path());
  EXPECT_TRUE(later.handOverToRunningCopy()) << "the new copy listens where the old one did";
  EXPECT_TRUE(runUntil([&] { return asked.size() == 1; }));
}

TEST(SingleInstance, AFolderThatHoldsNoLockLetsTheAppRunUnguarded)
{
  QTemporaryDir folder;
  // A data folder that cannot be made, whoever runs the test: a file stands where it would be.
  QFile blocking(QDir(folder.path()).filePath(QStringLiteral("data")));
  ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
  blocking.close();
  DiagnosticsCapture log;
  SingleInstance unguarded(QDir(folder.path()).filePath(QStringLiteral("data/app")), folder.path());
  EXPECT_EQ(finished(unguarded.claim()), SingleInstance::Claim::first);
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("Could not lock the data folder: the lock file cannot be made")});
}

}  // namespace
