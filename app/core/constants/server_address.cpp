#include "server_address.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>

namespace orvane {

namespace {

bool isLoopbackHost(const QString& host)
{
  static const QRegularExpression loopbackV4(QStringLiteral("^127(\\.(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])){3}$"));
  return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || host == u"::1" ||
         loopbackV4.match(host).hasMatch();
}

// The host of "host[:port][/path]" typed without a scheme, brackets of IPv6 included.
QString typedHost(const QString& typed)
{
  const QUrl probe(QStringLiteral("http://") + typed, QUrl::StrictMode);
  return probe.host();
}

}  // namespace

std::optional<QString> normaliseServerAddress(const QString& typed)
{
  QString text = typed.trimmed();
  if (text.isEmpty() || text.contains(QRegularExpression(QStringLiteral("\\s"))))
    return std::nullopt;
  if (!text.contains(QStringLiteral("://")))
    text = (isLoopbackHost(typedHost(text)) ? QStringLiteral("http://") : QStringLiteral("https://")) + text;
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() || !url.userInfo().isEmpty() ||
      url.hasQuery() || url.hasFragment())
    return std::nullopt;
  QUrl base;
  base.setScheme(scheme);
  base.setHost(url.host().toLower());
  const int defaultPort = scheme == u"https" ? 443 : 80;
  if (url.port() != -1 && url.port() != defaultPort)
    base.setPort(url.port());
  QString path = url.path();
  while (path.endsWith(u'/'))
    path.chop(1);
  base.setPath(path);
  return base.toString(QUrl::FullyEncoded);
}

bool isLoopbackAddress(const QString& address) { return isLoopbackHost(QUrl(address).host()); }

bool isUnencryptedAddress(const QString& address)
{
  return QUrl(address).scheme() == u"http" && !isLoopbackAddress(address);
}

QString serverTag(const QString& address)
{
  // The host for a reader, and a digest of the whole address so that no two servers share a
  // name (http and https of one host, a port and a path that read alike).
  QString host = QUrl(address).host();
  static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9.-]"));
  host.replace(other, QStringLiteral("_"));
  const QByteArray digest = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return host + u'-' + QString::fromLatin1(digest);
}

}  // namespace orvane
