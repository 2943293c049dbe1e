#include "single_instance.h"

#include "core/utils/diagnostics.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace orvane {

namespace {

const QByteArray activate = QByteArrayLiteral("activate\n");
// The running copy answers from its event loop; a copy that has not answered in this time is
// busy or hung, and starting a second one would not help.
constexpr int answerMs = 2000;
constexpr int connectAttempts = 5;

QString lockErrorText(QLockFile::LockError error)
{
  switch (error) {
  case QLockFile::PermissionError: return QStringLiteral("the folder cannot be written");
  case QLockFile::NoError:
  case QLockFile::LockFailedError:
  case QLockFile::UnknownError: break;
  }
  return QStringLiteral("the lock file cannot be made");
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, const QString& runtimeFolder, QObject* parent)
    : QObject(parent),
      socketPath_(QDir(runtimeFolder).filePath(QStringLiteral("orvane-music.socket"))),
      lock_(QDir(dataFolder).filePath(QStringLiteral("orvane-music.lock")))
{
  // Only a lock whose process is gone is stale, however old it is.
  lock_.setStaleLockTime(0);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

bool SingleInstance::handOverToRunningCopy() { return tellRunningCopy(answerMs); }

QCoro::Task<SingleInstance::Claim> SingleInstance::claim()
{
  QDir().mkpath(QFileInfo(socketPath_).absolutePath());
  QDir().mkpath(QFileInfo(lock_.fileName()).absolutePath());
  QFuture<bool> locking = QtConcurrent::run([&lock = lock_] { return lock.tryLock(0); });
  if (!co_await std::move(locking)) {
    if (lock_.error() == QLockFile::LockFailedError)
      co_return askRunningCopy() ? Claim::handedOver : Claim::noAnswer;
    // A data folder that cannot be written (read-only, full) holds no lock, and says nothing of
    // another copy: this one runs unguarded, and finds downloads unavailable.
    logDiagnostic(QStringLiteral("Could not lock the data folder: "), lockErrorText(lock_.error()));
  }
  // A socket file left by a copy that was killed would refuse the name.
  QLocalServer::removeServer(socketPath_);
  if (!server_.listen(socketPath_))
    logDiagnostic(QStringLiteral("Could not listen for later starts: "), server_.errorString());
  co_return Claim::first;
}

bool SingleInstance::askRunningCopy()
{
  // The first copy takes the lock a moment before it listens: a start in between tries again.
  for (int attempt = 0; attempt < connectAttempts; ++attempt) {
    if (tellRunningCopy(answerMs / connectAttempts))
      return true;
    QThread::msleep(answerMs / connectAttempts / 4);
  }
  return false;
}

bool SingleInstance::tellRunningCopy(int connectMs)
{
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(connectMs))
    return false;
#ifdef Q_OS_WIN
  // Windows lets only the program the user just started take the foreground; this one hands
  // that right to the running copy, whose window would otherwise only flash in the taskbar.
  AllowSetForegroundWindow(ASFW_ANY);
#endif
  socket.write(activate);
  return socket.waitForBytesWritten(answerMs);
}

void SingleInstance::onConnection()
{
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // A line asking for the window is all this copy acts on; it may come in pieces.
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > activate.size())
          socket->disconnectFromServer();
        return;
      }
      if (socket->readLine(64) == activate)
        Q_EMIT activationRequested();
      socket->disconnectFromServer();
    });
  }
}

}  // namespace orvane
