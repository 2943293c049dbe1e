/*
 * Sends HTTP requests to a test server and gathers status, headers and body into ProbeReply. send
 * uses Qt's network manager unless a source address is set; in that case it goes through
 * sendAtOnce with a count of one. sendAtOnce writes raw HTTP/1.1 over sockets, waits until every
 * connection closes, and then parses each byte stream.
 */
#include "http_probe.h"

#include "event_loop.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrl>

#include <memory>
#include <vector>

namespace orvane::testing {

QByteArray ProbeReply::header(const QByteArray& name) const
{
  for (const auto& [key, value] : headers) {
    // Names compare without regard to case, as HTTP requires; the first match wins, and a missing
    // header gives an empty array.
    if (key.toLower() == name.toLower())
      return value;
  }
  return {};
}

ProbeReply HttpProbe::send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                           const QString& token, const QList<QPair<QByteArray, QByteArray>>& headers) const
{
  // Qt's client cannot bind a source address, so a set source takes the raw-socket path over one
  // connection.
  if (!source_.isNull())
    return sendAtOnce(1, method, pathAndQuery, body, token, headers).first();
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(baseUrl_ + pathAndQuery));
  // Redirects come back as they are, so tests see the 3xx status and its Location header rather
  // than the target's reply.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  if (!body.isEmpty())
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  if (!token.isEmpty())
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  for (const auto& [name, value] : headers)
    request.setRawHeader(name, value);
  // HEAD through its own call: as a custom verb the client would wait for the announced body.
  std::unique_ptr<QNetworkReply> reply(method == "HEAD"     ? manager.head(request)
                                       : body.isEmpty()     ? manager.sendCustomRequest(request, method)
                                                            : manager.sendCustomRequest(request, method, body));
  // On timeout the caller gets status 0, the same as for a failed connection.
  if (!runUntil([&] { return reply->isFinished(); }))
    return {};
  ProbeReply result;
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  result.headers = reply->rawHeaderPairs();
  return result;
}

namespace {

QByteArray rawRequest(const QUrl& base, const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                      const QString& token, const QList<QPair<QByteArray, QByteArray>>& headers)
{
  // Connection: close makes the server end the connection after replying, and that close is how
  // sendAtOnce knows a reply is complete.
  QByteArray head = method + ' ' + pathAndQuery.toUtf8() + " HTTP/1.1\r\nHost: " + base.authority().toUtf8() +
                    "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
  if (!body.isEmpty())
    head += "Content-Type: application/json\r\n";
  if (!token.isEmpty())
    head += "Authorization: Bearer " + token.toUtf8() + "\r\n";
  for (const auto& [name, value] : headers)
    head += name + ": " + value + "\r\n";
  return head + "\r\n" + body;
}

ProbeReply parsedReply(const QByteArray& received)
{
  // Everything before the blank line is the head; without one, no whole head arrived and the
  // status stays 0.
  const qsizetype end = received.indexOf("\r\n\r\n");
  if (end < 0)
    return {};
  ProbeReply reply;
  // Lines split on \n keep their trailing \r, which trimmed() removes from each header name and
  // value.
  const QList<QByteArray> lines = received.left(end).split('\n');
  // The status is the second word of the first line: "HTTP/1.1 404 Not Found" gives 404.
  reply.status = lines.first().split(' ').value(1).toInt();
  for (const QByteArray& line : lines.mid(1)) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
      reply.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
  }
  // The body is every byte after the blank line, because the server's close marks its end and no
  // Content-Length is read.
  reply.body = received.mid(end + 4);
  return reply;
}

}  // namespace

// Qt's HTTP client cannot choose its source address, nor send many requests at once on as many
// connections, so this one speaks HTTP/1.1 itself: each request on a connection of its own, the
// replies read until the server closes.
QList<ProbeReply> HttpProbe::sendAtOnce(int count, const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                                        const QString& token, const QList<QPair<QByteArray, QByteArray>>& headers) const
{
  const QUrl base(baseUrl_);
  const QByteArray request = rawRequest(base, method, pathAndQuery, body, token, headers);
  std::vector<std::unique_ptr<QTcpSocket>> sockets;
  // All connections are opened and written before any of them is waited for, so the requests reach
  // the server together.
  for (int i = 0; i < count; ++i) {
    sockets.push_back(std::make_unique<QTcpSocket>());
    if (!source_.isNull())
      sockets.back()->bind(source_);
    sockets.back()->connectToHost(base.host(), static_cast<quint16>(base.port()));
    sockets.back()->write(request);
  }
  QList<QByteArray> received(count);
  // Each pass drains every socket, so data that arrived just before a close is kept; the wait ends
  // once all sockets are unconnected.
  runUntil([&] {
    bool closed = true;
    for (int i = 0; i < count; ++i) {
      received[i] += sockets[static_cast<std::size_t>(i)]->readAll();
      closed = closed && sockets[static_cast<std::size_t>(i)]->state() == QAbstractSocket::UnconnectedState;
    }
    return closed;
  });
  QList<ProbeReply> replies;
  for (int i = 0; i < count; ++i)
    replies << parsedReply(received[i] + sockets[static_cast<std::size_t>(i)]->readAll());
  return replies;
}

ProbeReply HttpProbe::postJson(const QString& path, const QJsonObject& body, const QString& token) const
{
  return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
}

}  // namespace orvane::testing
