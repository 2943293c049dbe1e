#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>

namespace orvane {

// The one failure record: message is shown to the user unchanged; unauthorized is true only for
// a reply with status 401 and makes the caller end the session. A failure that carries an
// mfaToken is the "second sign-in step needed" case (see MfaRequired).
struct AppFailure {
  QString message;
  bool unauthorized = false;
  std::optional<QString> mfaToken;

  static inline const QString defaultFallback = QStringLiteral("Something went wrong. Please try again.");

  // For anything thrown while a request was made or its reply was read.
  static AppFailure fromError(const std::exception& error, bool showServerUrl = true);
  static AppFailure fromError(const std::exception_ptr& error, bool showServerUrl = true);
  // For a reply whose status is not the operation's success status.
  static AppFailure fromResponse(int status, const QByteArray& body, const QString& fallback = defaultFallback);
  // For the value under "detail" in a reply body.
  static AppFailure fromDetail(const QJsonValue& detail);

  bool isMfaRequired() const { return mfaToken.has_value(); }
  bool operator==(const AppFailure&) const = default;
};

// The first sign-in step succeeded but the account needs a code from an authenticator app.
AppFailure MfaRequired(QString mfaToken);

}  // namespace orvane
