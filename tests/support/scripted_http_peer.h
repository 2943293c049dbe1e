#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/scripted_channel.h"

#include <deque>
#include <functional>

namespace orvane::testing {

// What the peer received, exactly as it came.
struct RecordedRequest {
  QByteArray method;
  QString path;
  QList<QPair<QString, QString>> query;  // decoded, in the order sent
  QByteArray rawQuery;
  QList<QPair<QByteArray, QByteArray>> headers;  // names lower-cased, in the order sent
  QByteArray body;

  QByteArray header(const QByteArray& name) const;
  bool hasHeader(const QByteArray& name) const;
};

// One scripted answer.
struct ScriptedReply {
  enum class Kind { Answer, NeverAnswer, CloseConnection, HeadersThenHold, CutOffBody, Unannounced };
  Kind kind = Kind::Answer;
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  // Set: the reply waits for a request to this path (for calls that race each other); empty: the
  // next request takes it.
  QString forPath;

  ScriptedReply to(const QString& path) const
  {
    ScriptedReply meant = *this;
    meant.forPath = path;
    return meant;
  }

  static ScriptedReply json(int status, const QByteArray& body) { return {Kind::Answer, status, body}; }
  static ScriptedReply empty(int status) { return {Kind::Answer, status, {}, {}}; }
  static ScriptedReply withType(int status, const QByteArray& body, const QByteArray& contentType)
  {
    return {Kind::Answer, status, body, contentType};
  }
  static ScriptedReply neverAnswer() { return {Kind::NeverAnswer}; }
  static ScriptedReply closeConnection() { return {Kind::CloseConnection}; }
  // Sends the status line and headers at once and the body only on releaseHeld().
  static ScriptedReply headersThenHold(int status, const QByteArray& body) { return {Kind::HeadersThenHold, status, body}; }
  // Announces the whole body, sends its first half and closes the connection.
  static ScriptedReply cutOffBody(int status, const QByteArray& body) { return {Kind::CutOffBody, status, body}; }
  // Sends the body without announcing its length; closing the connection ends it.
  static ScriptedReply unannounced(int status, const QByteArray& body, const QByteArray& contentType)
  {
    return {Kind::Unannounced, status, body, contentType};
  }
};

// An HTTP/1.1 server on 127.0.0.1 that records every request and answers from a script, in
// order (a reply meant for a path waits for it); requests beyond the script get 404. Requests to
// the device channel go to `channel` and are not recorded here.
class ScriptedHttpPeer : public QObject {
  Q_OBJECT
public:
  ScriptedHttpPeer();

  QString baseUrl() const;
  ScriptedChannel channel;
  // Whether it answers the sign-in screens' check for a server (unrecorded, outside the script).
  bool answersServerChecks = true;
  void script(ScriptedReply reply) { script_.push_back(std::move(reply)); }
  // Requests to paths that start with prefix are answered by the function, outside the script and
  // unrecorded: for benchmarks' thousands of generated replies.
  void answerUnder(const QString& prefix, std::function<ScriptedReply(const RecordedRequest&)> answering)
  {
    generated_.append({prefix, std::move(answering)});
  }
  const QList<RecordedRequest>& requests() const { return requests_; }
  // Sends the held bodies of HeadersThenHold replies.
  void releaseHeld();

private:
  void serve(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const ScriptedReply& reply);

  QTcpServer server_;
  std::deque<ScriptedReply> script_;
  QList<RecordedRequest> requests_;
  QHash<QTcpSocket*, QByteArray> buffers_;
  QList<QPair<QPointer<QTcpSocket>, QByteArray>> held_;
  QList<QPair<QString, std::function<ScriptedReply(const RecordedRequest&)>>> generated_;
};

}  // namespace orvane::testing
