#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>

namespace orvane::testing {

// A TCP proxy on 127.0.0.1 in front of a loopback server, for connections that break as a flaky
// network would. On the way to the server it breaks the connection it is carrying each time another
// cutEvery bytes have gone towards the server (0: never), and counts every byte it passed on, so a
// test can tell what was sent twice. On the way back it can break one reply part-way and then stand
// for a server that has gone away (breakReply).
class CuttingProxy : public QObject {
  Q_OBJECT
public:
  explicit CuttingProxy(quint16 targetPort, qint64 cutEvery = 0);

  QString baseUrl() const;
  qint64 bytesTowardsServer() const { return forwarded_; }
  int cuts() const { return cuts_; }

  // The reply to the next request for a path ending in pathEnd ends after bodyBytes of its body
  // (its head goes whole). From then on every connection is refused, reconnections included,
  // until letThrough().
  void breakReply(const QString& pathEnd, qint64 bodyBytes);
  void letThrough() { refusing_ = false; }
  bool refusing() const { return refusing_; }

private:
  struct Pair {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> server;
    QByteArray requestLine;  // what came of the request until its first line was complete
    // Set for the reply to be broken: how much of its body may still pass, once its head has.
    std::optional<qint64> bodyAllowed;
    QByteArray replyHead;
    bool inBody = false;
  };
  void accept();
  void forward(const std::shared_ptr<Pair>& pair, bool towardsServer);
  void noteRequestLine(Pair& pair, const QByteArray& bytes);
  void passReply(Pair& pair, const QByteArray& bytes);
  void cut(const Pair& pair);

  QTcpServer listener_;
  quint16 targetPort_;
  qint64 cutEvery_;
  qint64 forwarded_ = 0;
  qint64 sinceCut_ = 0;
  int cuts_ = 0;
  QString replyToBreak_;  // the end of its path; empty: none
  qint64 replyBodyBytes_ = 0;
  bool refusing_ = false;
};

}  // namespace orvane::testing
