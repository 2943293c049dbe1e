#include "scripted_http_peer.h"

#include <algorithm>

#include <QUrl>

namespace orvane::testing {

namespace {

QByteArray reasonFor(int status)
{
  switch (status) {
  case 200: return "OK";
  case 201: return "Created";
  case 202: return "Accepted";
  case 204: return "No Content";
  case 401: return "Unauthorized";
  default: return "Status";
  }
}

QByteArray headOf(const ScriptedReply& reply)
{
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status) + "\r\n";
  if (!reply.contentType.isEmpty() && reply.status != 204)
    head += "Content-Type: " + reply.contentType + "\r\n";
  if (reply.kind != ScriptedReply::Kind::Unannounced)
    head += "Content-Length: " + QByteArray::number(reply.status == 204 ? 0 : reply.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return head;
}

}  // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const
{
  for (const auto& [key, value] : headers) {
    if (key == name.toLower())
      return value;
  }
  return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
  for (const auto& entry : headers) {
    if (entry.first == name.toLower())
      return true;
  }
  return false;
}

ScriptedHttpPeer::ScriptedHttpPeer()
{
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QObject::destroyed, this, [this, socket] { buffers_.remove(socket); });
    }
  });
}

QString ScriptedHttpPeer::baseUrl() const
{
  return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void ScriptedHttpPeer::serve(QTcpSocket* socket)
{
  if (buffers_.value(socket).isEmpty() && channel.claims(socket))
    return;
  QByteArray& buffer = buffers_[socket];
  buffer += socket->readAll();
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0)
    return;

  RecordedRequest request;
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
  request.method = requestLine.value(0);
  const QByteArray target = requestLine.value(1);
  const qsizetype questionMark = target.indexOf('?');
  request.path = QString::fromUtf8(target.left(questionMark < 0 ? target.size() : questionMark));
  if (questionMark >= 0) {
    request.rawQuery = target.mid(questionMark + 1);
    // Form decoding: "+" is a space.
    for (const QByteArray& pair : request.rawQuery.split('&')) {
      const qsizetype equals = pair.indexOf('=');
      const auto decode = [](QByteArray part) { return QUrl::fromPercentEncoding(part.replace('+', ' ')); };
      request.query.append({decode(pair.left(equals)), equals < 0 ? QString() : decode(pair.mid(equals + 1))});
    }
  }
  qsizetype contentLength = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
      continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    request.headers.append({name, value});
    if (name == "content-length")
      contentLength = value.toLongLong();
  }
  if (buffer.size() < headEnd + 4 + contentLength)
    return;  // the body is still on its way
  request.body = buffer.mid(headEnd + 4, contentLength);
  buffer.clear();
  for (const auto& [prefix, answering] : generated_) {
    if (request.path.startsWith(prefix)) {
      answer(socket, answering(request));
      return;
    }
  }
  // The sign-in screens first ask whether an Orvane server answers, with a request that carries
  // no session; the peer answers as the server does, outside the script, unless told not to.
  if (answersServerChecks && request.method == "GET" && request.path == QStringLiteral("/auth") &&
      !request.hasHeader("authorization")) {
    answer(socket, ScriptedReply::json(401, R"({"detail":"Not authenticated"})"));
    return;
  }
  requests_.append(request);

  // The first reply meant for this path, or for any path.
  const auto meant = std::find_if(script_.begin(), script_.end(), [&](const ScriptedReply& candidate) {
    return candidate.forPath.isEmpty() || candidate.forPath == request.path;
  });
  if (meant == script_.end()) {
    answer(socket, ScriptedReply::json(404, R"({"detail":"Not Found"})"));
    return;
  }
  const ScriptedReply reply = *meant;
  script_.erase(meant);
  answer(socket, reply);
}

void ScriptedHttpPeer::answer(QTcpSocket* socket, const ScriptedReply& reply)
{
  switch (reply.kind) {
  case ScriptedReply::Kind::NeverAnswer:
    return;
  case ScriptedReply::Kind::CloseConnection:
    socket->abort();
    return;
  case ScriptedReply::Kind::HeadersThenHold:
    socket->write(headOf(reply));
    socket->flush();
    held_.append({socket, reply.body});
    return;
  case ScriptedReply::Kind::CutOffBody:
    socket->write(headOf(reply) + reply.body.left(reply.body.size() / 2));
    socket->disconnectFromHost();
    return;
  case ScriptedReply::Kind::Answer:
  case ScriptedReply::Kind::Unannounced:
    socket->write(headOf(reply) + (reply.status == 204 ? QByteArray() : reply.body));
    socket->disconnectFromHost();
    return;
  }
}

void ScriptedHttpPeer::releaseHeld()
{
  for (auto& [socket, body] : std::exchange(held_, {})) {
    if (socket) {
      socket->write(body);
      socket->disconnectFromHost();
    }
  }
}

}  // namespace orvane::testing
