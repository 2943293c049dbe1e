/*
 * Lists, creates and deletes the account's passwords for other apps. Each call builds an
 * ApiRequest carrying the session token and hands it to ApiClient::exchange, together with the
 * expected success status and, where there is a reply to read, a parser for it. On a malformed
 * reply the parsers throw ShapeError, and exchange receives it.
 */
#include "app_passwords_remote_repository.h"

#include "core/failure/errors.h"

#include <QJsonArray>
#include <QUrl>

namespace orvane {

namespace {

const FailureWording appPasswordsWording{false};

QString requiredText(const QJsonObject& object, const QString& key)
{
  const QJsonValue value = object.value(key);
  // A missing key and an empty string both fail. This means every entry that is listed or created
  // has an id that remove can use, and a name to show.
  if (!value.isString() || value.toString().isEmpty())
    throw ShapeError(QStringLiteral("Unexpected reply from the server: a password for other apps has no %1.").arg(key));
  return value.toString();
}

}  // namespace

AppPasswordEntry AppPasswordEntry::fromJson(const QJsonObject& object)
{
  // The two dates are optional: an absent or non-string value becomes empty text, which for
  // last_used_at reads as never used.
  return {requiredText(object, QStringLiteral("id")), requiredText(object, QStringLiteral("name")),
          object.value(QStringLiteral("created_at")).toString(), object.value(QStringLiteral("last_used_at")).toString()};
}

QCoro::Task<Outcome<QList<AppPasswordEntry>>> AppPasswordsRemoteRepository::list(QString token)
{
  ApiRequest request{"GET", QStringLiteral("/auth/app-passwords")};
  request.jsonContentTypeWithoutBody = true;
  request.token = token;
  return api_.exchange<QList<AppPasswordEntry>>(std::move(request), 200, appPasswordsWording, [](const ApiReply& reply) {
    const QJsonValue items = reply.jsonObject().value(QStringLiteral("items"));
    if (!items.isArray())
      throw ShapeError(QStringLiteral("Unexpected reply from the server: the passwords for other apps are no list."));
    QList<AppPasswordEntry> entries;
    // An item that is not an object becomes an empty object. It then fails the id check, so the
    // whole list fails, not just that one entry.
    for (const QJsonValue item : items.toArray())
      entries << AppPasswordEntry::fromJson(item.toObject());
    return entries;
  });
}

QCoro::Task<Outcome<CreatedAppPassword>> AppPasswordsRemoteRepository::create(QString name, QString token)
{
  ApiRequest request{"POST", QStringLiteral("/auth/app-passwords")};
  request.body = JsonFields{{QStringLiteral("name"), name}};
  request.token = token;
  return api_.exchange<CreatedAppPassword>(std::move(request), 201, appPasswordsWording, [](const ApiReply& reply) {
    const QJsonObject object = reply.jsonObject();
    return CreatedAppPassword{AppPasswordEntry::fromJson(object), requiredText(object, QStringLiteral("password"))};
  });
}

QCoro::Task<Outcome<void>> AppPasswordsRemoteRepository::remove(QString id, QString token)
{
  // The id is percent-encoded so that an id containing a slash or a space stays a single path
  // segment.
  ApiRequest request{"DELETE", QStringLiteral("/auth/app-passwords/") + QString::fromLatin1(QUrl::toPercentEncoding(id))};
  request.token = token;
  return api_.exchange(std::move(request), 204, appPasswordsWording);
}

}  // namespace orvane
