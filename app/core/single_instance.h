#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace orvane {

// One copy of the app per user. Two copies would rewrite one preferences file (the last writer
// wins: the session, the history, the downloads index) and share one device id, so a later start
// hands over to the running copy instead: the first holds a lock file beside the data it guards
// and listens on a local socket in the user's runtime folder; the next one asks it to come forward
// and ends.
// A copy that was killed leaves its lock behind; the lock names its process, so the next start
// sees that it is stale and takes over, socket included. A lock that cannot be made at all (a
// read-only or full data folder) is no sign of another copy: the app then runs unguarded.
// A start first asks a copy that listens, which touches no file, so that it knows before its
// window shows whether it ends; the lock, whose file is synced to the disk, is taken after that.
class SingleInstance final : public QObject {
  Q_OBJECT
public:
  enum class Claim {
    first,       // this is the running copy now
    handedOver,  // the running copy was asked to come forward; this one ends
    noAnswer,    // a copy runs but does not answer; this one ends too, rather than fight it
  };

  SingleInstance(const QString& dataFolder, const QString& runtimeFolder, QObject* parent = nullptr);

  // Asks a copy that runs and listens to come forward; true when one took the request, and this
  // one ends then.
  bool handOverToRunningCopy();
  // Takes the lock and listens for later starts. Making the lock file syncs it to the disk, which
  // took a third of a second once while other writes were pending: that part runs on a worker
  // thread, so the window goes on drawing meanwhile.
  QCoro::Task<Claim> claim();

Q_SIGNALS:
  // Another start asked for the window.
  void activationRequested();

private:
  bool askRunningCopy();
  bool tellRunningCopy(int connectMs);
  void onConnection();

  QString socketPath_;
  QLockFile lock_;
  QLocalServer server_;
};

}  // namespace orvane
