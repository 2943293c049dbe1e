/*
 * Turns each account operation into a request on ApiClient. Plain calls go through exchange with
 * the expected success status and accountWording. Sign-in and the server probe call send directly
 * so they can act on more than one status. _signedIn reads sign-in replies, turning a 202 into
 * MfaRequired and a 200 into the user. Every method except logout returns an Outcome.
 */
#include "auth_remote_repository.h"

#include "core/failure/errors.h"

namespace orvane {

namespace {

// Account screens word unreachable servers without the address.
const FailureWording accountWording{false};

ApiRequest jsonPost(QString path, JsonFields body)
{
  // No token is set: this serves only requests made before any session exists.
  ApiRequest request{"POST", std::move(path)};
  request.body = std::move(body);
  return request;
}

}  // namespace

// Shared by both sign-in steps, since either one may answer with a further step or with the user.
QCoro::Task<Outcome<UserModel>> AuthRemoteRepository::_signedIn(ApiRequest request)
{
  try {
    const ApiReply reply = co_await api_.send(std::move(request));
    // A 202 means a second step is needed. The reply must carry a string mfa_token, or the whole
    // call fails as a malformed reply.
    if (reply.status == 202) {
      const QJsonValue mfaToken = reply.jsonObject().value(QStringLiteral("mfa_token"));
      if (!mfaToken.isString())
        throw ShapeError(QStringLiteral("Unexpected reply from the server: the second sign-in step has no token."));
      co_return MfaRequired(mfaToken.toString());
    }
    // Any status other than 202 and 200 becomes a failure built from that status and the reply
    // body.
    if (reply.status != 200)
      co_return AppFailure::fromResponse(reply.status, reply.body);
    const QJsonObject object = reply.jsonObject();
    const QJsonValue user = object.value(QStringLiteral("user"));
    if (!user.isObject())
      throw ShapeError(QStringLiteral("Unexpected reply from the server: the sign-in has no user."));
    const QJsonValue token = object.value(QStringLiteral("token"));
    // A string token at the top level replaces any token inside the user object. Without one, the
    // user keeps whatever token fromMap read, which is empty if there was none.
    co_return UserModel::fromMap(user.toObject()).copyWith(token.isString() ? std::optional(token.toString())
                                                                            : std::nullopt);
  } catch (const std::exception& error) {
    // Catches the ShapeErrors thrown above as well as any exception from send or jsonObject. The
    // server's address is left out of the message.
    co_return AppFailure::fromError(error, accountWording.showServerUrl);
  }
}

QCoro::Task<Outcome<void>> AuthRemoteRepository::checkServer(QString server)
{
  try {
    ApiRequest probe{"GET", QStringLiteral("/auth")};
    probe.server = server;
    auto sending = api_.send(std::move(probe));
    const ApiReply reply = co_await std::move(sending);
    // Only a 401 whose JSON object holds detail counts as a server. A 200, a 404, or a 401 without
    // detail all fall through to noServer.
    if (reply.status == 401 && reply.jsonObject().contains(QStringLiteral("detail")))
      co_return Outcome<void>::success();
  } catch (const TransportError& error) {
    // Offline, or the server is down: the address may well be right.
    co_return AppFailure::fromError(error, accountWording.showServerUrl);
  } catch (const std::exception&) {
    // A reply that is no JSON: a web page, say.
  }
  // Reached for every other answer, including a 401 whose body is not JSON, which is caught above.
  co_return AppFailure{noServer};
}

QCoro::Task<Outcome<UserModel>> AuthRemoteRepository::login(QString email, QString password)
{
  return _signedIn(jsonPost(QStringLiteral("/auth/login"),
                            {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}));
}

QCoro::Task<Outcome<UserModel>> AuthRemoteRepository::loginSecondStep(QString code, QString mfaToken)
{
  // The code is trimmed so that a pasted code with spaces or a newline around it is sent bare.
  return _signedIn(jsonPost(QStringLiteral("/auth/login/mfa"),
                            {{QStringLiteral("mfa_token"), mfaToken}, {QStringLiteral("code"), code.trimmed()}}));
}

QCoro::Task<Outcome<UserModel>> AuthRemoteRepository::signUp(QString name, QString email, QString password)
{
  // Sign-up succeeds with 201 and the user as the whole body; fromJson throws FormatError or
  // ShapeError for a bad body.
  return api_.exchange<UserModel>(
      jsonPost(QStringLiteral("/auth/signup"), {{QStringLiteral("name"), name},
                                                {QStringLiteral("email"), email},
                                                {QStringLiteral("password"), password}}),
      201, accountWording, [](const ApiReply& reply) { return UserModel::fromJson(reply.text()); });
}

QCoro::Task<Outcome<UserModel>> AuthRemoteRepository::getCurrentUserData(QString token)
{
  ApiRequest request{"GET", QStringLiteral("/auth")};
  request.jsonContentTypeWithoutBody = true;
  request.token = token;
  // The token that was sent is copied onto the user, replacing any token the reply holds.
  return api_.exchange<UserModel>(std::move(request), 200, accountWording, [token](const ApiReply& reply) {
    return UserModel::fromMap(reply.jsonObject()).copyWith(token);
  });
}

QCoro::Task<Outcome<void>> AuthRemoteRepository::forgotPassword(QString email)
{
  // Success here is a 202, and no body is read from it.
  return _send("POST", QStringLiteral("/auth/forgot-password"), {{QStringLiteral("email"), email}}, 202);
}

QCoro::Task<Outcome<void>> AuthRemoteRepository::resetPassword(QString code, QString email, QString newPassword)
{
  // No token is sent; the code and the email identify the reset.
  return _send("POST", QStringLiteral("/auth/reset-password"),
               {{QStringLiteral("email"), email}, {QStringLiteral("code"), code},
                {QStringLiteral("new_password"), newPassword}},
               204);
}

QCoro::Task<Outcome<void>> AuthRemoteRepository::changePassword(QString currentPassword, QString newPassword,
                                                               QString token)
{
  return _send("POST", QStringLiteral("/auth/change-password"),
               {{QStringLiteral("current_password"), currentPassword},
                {QStringLiteral("new_password"), newPassword}},
               204, token);
}

QCoro::Task<Outcome<void>> AuthRemoteRepository::deleteAccount(QString password, QString token)
{
  // A DELETE that still carries a JSON body holding the password; success is a 204.
  return _send("DELETE", QStringLiteral("/auth/account"), {{QStringLiteral("password"), password}}, 204, token);
}

QCoro::Task<> AuthRemoteRepository::logout(QString token)
{
  ApiRequest request{"POST", QStringLiteral("/auth/logout")};
  request.token = token;
  try {
    // The reply's status is never checked, so even a refusal counts as done.
    co_await api_.send(std::move(request));
  } catch (const std::exception&) {
    // Signing out on this device never depends on the server hearing about it.
  }
}

QCoro::Task<Outcome<void>> AuthRemoteRepository::_send(QByteArray method, QString path, JsonFields body,
                                                      int successStatus, std::optional<QString> token)
{
  // With the default token of none, request.token stays unset and the request goes without a
  // session.
  ApiRequest request{std::move(method), std::move(path)};
  request.body = std::move(body);
  request.token = std::move(token);
  return api_.exchange(std::move(request), successStatus, accountWording);
}

}  // namespace orvane
