/*
 * Serves the signed-in account's passwords for other apps over HTTP. Each handler passes
 * request.userId to AppPasswordStore, so it only lists, makes or deletes passwords of that
 * account.
 */
#include "app_passwords_api.h"

#include "http/body_reader.h"
#include "http/http_error.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvane::server {

namespace {

// A never-used password has an empty lastUsedAt, which is sent as JSON null.
QJsonObject passwordJson(const AppPassword& password)
{
  return {{QStringLiteral("id"), password.id},
          {QStringLiteral("name"), password.name},
          {QStringLiteral("created_at"), password.createdAt},
          {QStringLiteral("last_used_at"), password.lastUsedAt.isEmpty() ? QJsonValue() : QJsonValue(password.lastUsedAt)}};
}

}  // namespace

void AppPasswordsApi::addRoutes(Router& router)
{
  // rationed spends one of the source's attempts before the handler runs, so these routes share
  // the sign-in allowance.
  router.add("GET", QStringLiteral("/auth/app-passwords"), Access::signedIn, accounts_.rationed([this](Request& r) { return list(r); }));
  router.add("POST", QStringLiteral("/auth/app-passwords"), Access::signedIn, accounts_.rationed([this](Request& r) { return create(r); }));
  router.add("DELETE", QStringLiteral("/auth/app-passwords/{id}"), Access::signedIn,
             accounts_.rationed([this](Request& r) { return remove(r); }));
}

Response AppPasswordsApi::list(Request& request)
{
  QJsonArray items;
  for (const AppPassword& password : passwords_.ownedBy(request.userId))
    items.append(passwordJson(password));
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}));
}

Response AppPasswordsApi::create(Request& request)
{
  // simplified trims the name and collapses inner whitespace, so a name of only spaces counts as
  // empty and the 100-character limit applies to the cleaned name.
  const QString name = BodyReader(request).text(QStringLiteral("name")).simplified();
  if (name.isEmpty())
    throw valueError(QStringLiteral("name"), QStringLiteral("must not be empty"));
  if (name.size() > 100)
    throw valueError(QStringLiteral("name"), QStringLiteral("must be at most 100 characters"));
  const NewAppPassword made = passwords_.create(request.userId, name);
  QJsonObject reply = passwordJson(made.listed);
  reply.insert(QStringLiteral("password"), made.secret);
  Response response = Response::json(201, QJsonDocument(reply));
  // This reply is the only one that carries the secret, so caches must not keep it.
  response.headers.append({QByteArray("Cache-Control"), QByteArray("no-store")});
  return response;
}

Response AppPasswordsApi::remove(Request& request)
{
  // Path argument 0 is the {id} segment; the store throws NotFound when the account has no such
  // password.
  passwords_.remove(request.userId, request.pathArguments.value(0));
  return Response::noContent();
}

}  // namespace orvane::server
