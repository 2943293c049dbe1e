#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace orvane {

// One copy of the app per user. Two copies would rewrite one preferences file (the last writer
// wins: the session, the history, the downloads index) and share one device id, so a later start
// hands over to the running copy instead: the first holds a lock file beside the data it guards
// and listens on a local socket in the user's runtime folder; the next one asks it to come forward
// and ends.
// A copy that was killed leaves its lock behind; the lock names its process, so the next start
// sees that it is stale and takes over, socket included. A lock that cannot be made at all (a
// read-only or full data folder) is no sign of another copy: the app then runs unguarded.
class SingleInstance final : public QObject {
  Q_OBJECT
public:
  enum class Claim {
    first,       // this is the running copy now
    handedOver,  // the running copy was asked to come forward; this one ends
    noAnswer,    // a copy runs but does not answer; this one ends too, rather than fight it
  };

  SingleInstance(const QString& dataFolder, const QString& runtimeFolder, QObject* parent = nullptr);

  Claim claim();

Q_SIGNALS:
  // Another start asked for the window.
  void activationRequested();

private:
  bool askRunningCopy();
  void onConnection();

  QString socketPath_;
  QLockFile lock_;
  QLocalServer server_;
};

}  // namespace orvane
