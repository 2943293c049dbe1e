#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace orvane::server {

// The session token of an Authorization header ("Bearer …"); empty for any other.
QString bearerTokenOf(const QByteArray& authorization);

// One request as the handlers see it.
struct Request {
  QByteArray method;
  QString path;
  QUrlQuery query;
  QHash<QByteArray, QByteArray> headers;  // lower-case names
  QByteArray body;
  QStringList pathArguments;  // the route pattern's captures, in order
  // Who is asking: the client's address (see clientSource), and on routes that need a signed-in
  // user, that user.
  QHostAddress source;
  QString userId;

  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  // The session token of "Authorization: Bearer …"; empty without one.
  QString bearerToken() const { return bearerTokenOf(header("authorization")); }
  // A query parameter as an HTML form sends it ("+" is a space).
  QString formValue(const QString& name) const;
  bool hasQuery(const QString& name) const { return query.hasQueryItem(name); }
};

// What a route takes of a request's body, known from its head.
struct BodyRule {
  qsizetype limit = 0;
  // The session is checked from the head before any of the body is read: an anonymous client
  // never makes the server take in an upload-sized body.
  bool sessionFirst = false;
};

// A file (or part of one) sent as the body.
struct FileBody {
  QString path;
  qint64 offset = 0;
  qint64 length = 0;
};

struct WorkerStep;

// Which pool slow work runs on: a sign-in never waits behind an upload being analysed.
enum class SlowWork { passwordHashing, mediaAnalysis };

struct Response {
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  std::optional<FileBody> file;
  // Set when the reply needs slow work first (password hashing): the server runs it on a worker
  // thread, so one sign-in does not stall every other client, and answers once it is done.
  std::shared_ptr<WorkerStep> afterWork;

  static Response json(int status, const QJsonDocument& document);
  static Response noContent() { return Response{204}; }
  // {"detail": text}
  static Response detail(int status, const QString& text);
  // The 413 answer to a body over a route's limit.
  static Response bodyTooLarge(qsizetype limit);
  static Response html(int status, const QString& page);
  // `work` runs on a worker thread of its kind and must not touch the database; `then` makes the
  // reply from its result on a database worker and may throw an HttpError like any handler. Work
  // whose client has gone by the time its turn comes is skipped.
  static Response afterWorker(std::function<QVariant()> work, std::function<Response(const QVariant&)> then,
                              SlowWork kind = SlowWork::passwordHashing);
};

struct WorkerStep {
  std::function<QVariant()> work;
  std::function<Response(const QVariant&)> then;
  SlowWork kind = SlowWork::passwordHashing;
};

}  // namespace orvane::server
