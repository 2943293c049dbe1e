/*
 * Builds the AppFailure record from the three ways an API call can fail: a thrown exception, a
 * reply with the wrong status, or the "detail" value of a reply body. Transport and format errors
 * get fixed wording, and other exceptions pass their own text through. fromResponse takes its
 * message from fromDetail and marks only status 401 as unauthorized.
 */
#include "failure.h"

#include "errors.h"
#include "core/constants/server_constats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane {

namespace {

const QString unexpectedDetail = QStringLiteral("Sorry, an unexpected error occured!");

}  // namespace

AppFailure AppFailure::fromError(const std::exception& error, bool showServerUrl)
{
  // dynamic_cast on a pointer tests the exception's real type. A TransportError names the server
  // address as ServerConstats gives it at this moment, unless showServerUrl is false.
  if (dynamic_cast<const TransportError*>(&error)) {
    if (showServerUrl)
      return {QStringLiteral("Cannot reach the server (") + ServerConstats::serverUrl() +
              QStringLiteral("). Check your connection and the server address.")};
    return {QStringLiteral("Cannot reach the server. Check your connection and try again.")};
  }
  if (dynamic_cast<const FormatError*>(&error))
    return {QStringLiteral("Unexpected reply from the server. Try again.")};
  // Any other exception, ShapeError included, shows its what() text decoded as UTF-8.
  return {QString::fromUtf8(error.what())};
}

AppFailure AppFailure::fromError(const std::exception_ptr& error, bool showServerUrl)
{
  try {
    // Rethrowing is the only way to inspect an exception_ptr. Anything not derived from
    // std::exception gets defaultFallback.
    std::rethrow_exception(error);
  } catch (const std::exception& thrown) {
    return fromError(thrown, showServerUrl);
  } catch (...) {
    return {defaultFallback};
  }
}

AppFailure AppFailure::fromResponse(int status, const QByteArray& body, const QString& fallback)
{
  QString message = fallback;
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error == QJsonParseError::NoError && document.isObject()) {
    const QJsonObject object = document.object();
    const auto detail = object.constFind(QStringLiteral("detail"));
    // A missing or null detail, or a body that is not a JSON object, keeps the caller's fallback;
    // the status never enters the message.
    if (detail != object.constEnd() && !detail->isNull())
      message = fromDetail(*detail).message;
  }
  return {message, status == 401};
}

AppFailure AppFailure::fromDetail(const QJsonValue& detail)
{
  // A non-empty string is shown as it is. An empty string falls through and, not being an array,
  // yields the generic message.
  if (detail.isString() && !detail.toString().isEmpty())
    return {detail.toString()};

  const QJsonArray list = detail.toArray();
  if (!detail.isArray() || list.isEmpty() || !list.first().isObject())
    return {unexpectedDetail};
  const QJsonObject first = list.first().toObject();
  if (!first.value(QStringLiteral("msg")).isString())
    return {unexpectedDetail};

  QString message = first.value(QStringLiteral("msg")).toString();
  const QString valueErrorPrefix = QStringLiteral("Value error, ");
  // Only the first occurrence is removed, so "Value error, too short" becomes "too short".
  if (const qsizetype at = message.indexOf(valueErrorPrefix); at >= 0)
    message.remove(at, valueErrorPrefix.size());

  const QJsonArray location = first.value(QStringLiteral("loc")).toArray();
  const QJsonValue last = location.isEmpty() ? QJsonValue() : location.last();
  const QString field = last.isString() ? last.toString() : QString();
  // The last "loc" entry names the field, added as a label unless the message already mentions it
  // in any case. Example: loc ["body","password"] with msg "too short" gives "Password: too
  // short", while "password too short" stays as it is.
  if (!field.isEmpty() && !message.toLower().contains(field.toLower())) {
    const QString label = field.left(1).toUpper() + field.mid(1);
    message = label + QStringLiteral(": ") + message;
  }
  return {message};
}

// The token goes in mfaToken, which isMfaRequired checks. unauthorized stays false so the session
// is not ended.
AppFailure MfaRequired(QString mfaToken)
{
  return {QStringLiteral("Enter the code from your authenticator app."), false, std::move(mfaToken)};
}

}  // namespace orvane
