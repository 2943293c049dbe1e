#include "accounts_api.h"

#include "password_policy.h"
#include "reset_mail.h"

#include "http/body_reader.h"
#include "media/media_files.h"
#include "security/crypto.h"
#include "security/totp.h"

#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>

namespace orvane::server {

namespace {

const QString wrongCredentials = QStringLiteral("Wrong email or password");
const QString invalidCode = QStringLiteral("Invalid code");

QString bearerToken(const Request& request)
{
  const QByteArray header = request.header("authorization");
  if (!header.startsWith("Bearer "))
    return {};
  return QString::fromLatin1(header.mid(7)).trimmed();
}

void requireValidPassword(const QString& field, const QString& password)
{
  if (const auto problem = passwordProblem(password))
    throw valueError(field, *problem);
}

}  // namespace

void AccountsApi::addRoutes(Router& router)
{
  router.add("POST", QStringLiteral("/auth/signup"), [this](Request& r) { return signUp(r); });
  router.add("POST", QStringLiteral("/auth/login"), [this](Request& r) { return signIn(r); });
  router.add("POST", QStringLiteral("/auth/login/mfa"), [this](Request& r) { return secondStep(r); });
  router.add("GET", QStringLiteral("/auth"), [this](Request& r) { return currentUser(r); });
  router.add("POST", QStringLiteral("/auth/forgot-password"), [this](Request& r) { return forgotPassword(r); });
  router.add("POST", QStringLiteral("/auth/reset-password"), [this](Request& r) { return resetPassword(r); });
  router.add("POST", QStringLiteral("/auth/change-password"), [this](Request& r) { return changePassword(r); });
  router.add("DELETE", QStringLiteral("/auth/account"), [this](Request& r) { return deleteAccount(r); });
  router.add("POST", QStringLiteral("/auth/logout"), [this](Request& r) { return logout(r); });
}

QString AccountsApi::optionalUser(const Request& request) const { return userForToken(bearerToken(request)); }

QString AccountsApi::userForToken(const QString& token) const
{
  if (token.isEmpty())
    return {};
  const QString tokenHash = crypto::digest(token);
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT user_id, last_used_at FROM sessions WHERE token_hash = ?"),
                                  {tokenHash});
  if (!row.next())
    return {};
  const qint64 now = context_.nowSeconds();
  const qint64 lastUsed = row.value(1).toLongLong();
  if (now - lastUsed > context_.sessionIdleSeconds) {
    context_.db.run(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {tokenHash});
    endedSessionsOf(row.value(0).toString());
    return {};
  }
  if (now - lastUsed >= sessionTouchSeconds)
    context_.db.run(QStringLiteral("UPDATE sessions SET last_used_at = ? WHERE token_hash = ?"), {now, tokenHash});
  return row.value(0).toString();
}

QString AccountsApi::requireUser(const Request& request) const
{
  if (bearerToken(request).isEmpty())
    throw HttpError(401, QStringLiteral("Not authenticated"));
  const QString userId = optionalUser(request);
  if (userId.isEmpty())
    throw HttpError(401, QStringLiteral("Your session has ended. Sign in again."));
  return userId;
}

QJsonObject AccountsApi::userObject(const QString& userId) const
{
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT id, name, email FROM users WHERE id = ?"), {userId});
  if (!row.next())
    throw HttpError(404, QStringLiteral("Account not found"));
  return {{QStringLiteral("id"), row.value(0).toString()},
          {QStringLiteral("name"), row.value(1).toString()},
          {QStringLiteral("email"), row.value(2).toString()}};
}

AccountsApi::NewAccount AccountsApi::checkNewAccount(const QString& rawName, const QString& rawEmail,
                                                    const QString& password) const
{
  const NewAccount account{rawName.trimmed(), rawEmail.trimmed()};
  if (account.name.isEmpty())
    throw valueError(QStringLiteral("name"), QStringLiteral("must not be empty"));
  if (account.name.size() > 100)
    throw valueError(QStringLiteral("name"), QStringLiteral("must be at most 100 characters"));
  if (!isPlausibleEmail(account.email))
    throw valueError(QStringLiteral("email"), QStringLiteral("Invalid email"));
  requireValidPassword(QStringLiteral("password"), password);
  return account;
}

QString AccountsApi::insertAccount(const NewAccount& account, const QString& passwordHash)
{
  // Checked here, after the hashing: another sign-up for the address may have finished meanwhile.
  if (context_.db.scalar(QStringLiteral("SELECT 1 FROM users WHERE lower(email) = lower(?)"), {account.email}).isValid())
    throw HttpError(400, QStringLiteral("Email already registered"));
  const QString id = crypto::randomHex(16);
  context_.db.run(QStringLiteral("INSERT INTO users (id, name, email, password_hash, created_at) VALUES (?, ?, ?, ?, ?)"),
                  {id, account.name, account.email, passwordHash, context_.nowIso()});
  return id;
}

AccountsApi::AccountsApi(ServerContext& context)
    : context_(context)
{
}

const QString& AccountsApi::standInHash() const
{
  std::call_once(standInMade_, [this] { standInHash_ = crypto::hashPassword(crypto::randomToken(), context_.passwordCost); });
  return standInHash_;
}

QString AccountsApi::createAccount(const QString& name, const QString& email, const QString& password)
{
  return insertAccount(checkNewAccount(name, email, password), crypto::hashPassword(password, context_.passwordCost));
}

Response AccountsApi::signUp(Request& request)
{
  const BodyReader body(request);
  // Read in the order of the form, so the first field at fault is the one reported.
  const QString name = body.text(QStringLiteral("name"));
  const QString email = body.text(QStringLiteral("email"));
  const QString password = body.text(QStringLiteral("password"));
  const NewAccount account = checkNewAccount(name, email, password);
  if (context_.db.scalar(QStringLiteral("SELECT 1 FROM users WHERE lower(email) = lower(?)"), {account.email}).isValid())
    throw HttpError(400, QStringLiteral("Email already registered"));
  return Response::afterWorker([password, cost = context_.passwordCost] { return QVariant(crypto::hashPassword(password, cost)); },
                               [this, account](const QVariant& hash) {
                                 return Response::json(201, QJsonDocument(userObject(insertAccount(account, hash.toString()))));
                               });
}

Response AccountsApi::signedIn(const QString& userId)
{
  const QString token = crypto::randomToken();
  const qint64 now = context_.nowSeconds();
  context_.db.run(QStringLiteral("INSERT INTO sessions (token_hash, user_id, created_at, last_used_at) VALUES (?, ?, ?, ?)"),
                  {crypto::digest(token), userId, now, now});
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("user"), userObject(userId)},
                                                       {QStringLiteral("token"), token}}));
}

Response AccountsApi::signIn(Request& request)
{
  const BodyReader body(request);
  const QString email = body.text(QStringLiteral("email")).trimmed();
  const QString password = body.text(QStringLiteral("password"));

  QSqlQuery row = context_.db.run(QStringLiteral("SELECT id, password_hash, locked_until FROM users WHERE lower(email) = lower(?)"), {email});
  if (!row.next()) {
    return Response::afterWorker([standIn = standInHash(), password] { return QVariant(crypto::verifyPassword(standIn, password)); },
                                 [](const QVariant&) -> Response { throw HttpError(401, wrongCredentials); });
  }
  const QString userId = row.value(0).toString();
  if (row.value(2).toLongLong() > context_.nowSeconds())
    throw HttpError(429, QStringLiteral("Too many failed sign-ins. Try again in 15 minutes."));
  const QString hash = row.value(1).toString();
  return Response::afterWorker([hash, password] { return QVariant(crypto::verifyPassword(hash, password)); },
                               [this, userId](const QVariant& matches) { return afterSignInCheck(userId, matches.toBool()); });
}

Response AccountsApi::afterSignInCheck(const QString& userId, bool passwordMatches)
{
  // Read again: other sign-ins of the account may have counted failures while this one was hashed.
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT mfa_secret, failed_sign_ins, locked_until FROM users WHERE id = ?"),
                                  {userId});
  if (!row.next())
    throw HttpError(401, wrongCredentials);
  if (row.value(2).toLongLong() > context_.nowSeconds())
    throw HttpError(429, QStringLiteral("Too many failed sign-ins. Try again in 15 minutes."));
  if (!passwordMatches) {
    const int failures = row.value(1).toInt() + 1;
    const bool lock = failures >= maxFailedSignIns;
    context_.db.run(QStringLiteral("UPDATE users SET failed_sign_ins = ?, locked_until = ? WHERE id = ?"),
                    {lock ? 0 : failures, lock ? context_.nowSeconds() + lockSeconds : 0, userId});
    throw HttpError(401, wrongCredentials);
  }
  context_.db.run(QStringLiteral("UPDATE users SET failed_sign_ins = 0 WHERE id = ?"), {userId});

  if (row.value(0).toString().isEmpty())
    return signedIn(userId);
  const QString pending = crypto::randomToken();
  context_.db.run(QStringLiteral("INSERT INTO pending_second_steps (token_hash, user_id, expires_at) VALUES (?, ?, ?)"),
                  {crypto::digest(pending), userId, context_.nowSeconds() + secondStepSeconds});
  return Response::json(202, QJsonDocument(QJsonObject{{QStringLiteral("mfa_token"), pending}}));
}

Response AccountsApi::secondStep(Request& request)
{
  const BodyReader body(request);
  const QString pendingHash = crypto::digest(body.text(QStringLiteral("mfa_token")));
  const QString code = body.text(QStringLiteral("code")).remove(u' ').remove(u'-');

  QSqlQuery row = context_.db.run(
      QStringLiteral("SELECT p.user_id, p.expires_at, p.attempts, u.mfa_secret FROM pending_second_steps p "
                     "JOIN users u ON u.id = p.user_id WHERE p.token_hash = ?"),
      {pendingHash});
  if (!row.next() || row.value(1).toLongLong() < context_.nowSeconds())
    throw HttpError(401, QStringLiteral("The sign-in has expired. Sign in again."));
  const QString userId = row.value(0).toString();
  if (row.value(2).toInt() >= maxCodeAttempts) {
    context_.db.run(QStringLiteral("DELETE FROM pending_second_steps WHERE token_hash = ?"), {pendingHash});
    throw HttpError(429, QStringLiteral("Too many wrong codes. Sign in again."));
  }

  bool accepted = false;
  if (code.size() == 6) {
    accepted = totp::verify(totp::base32Decode(row.value(3).toString()), code, context_.nowSeconds());
  } else {
    // A recovery code works once.
    QSqlQuery used = context_.db.run(QStringLiteral("DELETE FROM recovery_codes WHERE user_id = ? AND code_hash = ?"),
                                     {userId, crypto::digest(code.toUpper())});
    accepted = used.numRowsAffected() > 0;
  }
  if (!accepted) {
    context_.db.run(QStringLiteral("UPDATE pending_second_steps SET attempts = attempts + 1 WHERE token_hash = ?"),
                    {pendingHash});
    throw HttpError(400, invalidCode);
  }
  context_.db.run(QStringLiteral("DELETE FROM pending_second_steps WHERE token_hash = ?"), {pendingHash});
  return signedIn(userId);
}

Response AccountsApi::currentUser(Request& request)
{
  return Response::json(200, QJsonDocument(userObject(requireUser(request))));
}

Response AccountsApi::forgotPassword(Request& request)
{
  const BodyReader body(request);
  const QString email = body.text(QStringLiteral("email")).trimmed();
  // Counted per address whether or not it has an account, so the limit tells nothing either.
  const QString emailDigest = crypto::digest(email.toLower());
  const qint64 now = context_.nowSeconds();
  const int recent = context_.db.scalar(QStringLiteral("SELECT COUNT(*) FROM reset_requests WHERE email_digest = ? AND requested_at > ?"),
                                        {emailDigest, now - resetWindowSeconds}).toInt();
  if (recent >= maxResetCodesPerHour)
    throw HttpError(429, QStringLiteral("Too many reset codes were asked for. Try again in an hour."));
  context_.db.run(QStringLiteral("INSERT INTO reset_requests (email_digest, requested_at) VALUES (?, ?)"), {emailDigest, now});

  const QString userId = context_.db.scalar(QStringLiteral("SELECT id FROM users WHERE lower(email) = lower(?)"), {email}).toString();
  if (!userId.isEmpty()) {
    const QString code = crypto::randomDigits(6);
    context_.db.run(QStringLiteral("INSERT INTO reset_codes (user_id, code_hash, expires_at, attempts) VALUES (?, ?, ?, 0) "
                                   "ON CONFLICT (user_id) DO UPDATE SET code_hash = excluded.code_hash, "
                                   "expires_at = excluded.expires_at, attempts = 0"),
                    {userId, crypto::digest(code), now + resetCodeSeconds});
    sendResetCode(context_, email, code);
  }
  return Response{202};
}

Response AccountsApi::resetPassword(Request& request)
{
  const BodyReader body(request);
  const QString email = body.text(QStringLiteral("email")).trimmed();
  const QString code = body.text(QStringLiteral("code")).trimmed();
  const QString newPassword = body.text(QStringLiteral("new_password"));
  requireValidPassword(QStringLiteral("new_password"), newPassword);

  const HttpError refused(400, QStringLiteral("Invalid or expired code"));
  QSqlQuery row = context_.db.run(
      QStringLiteral("SELECT r.user_id, r.code_hash, r.expires_at, r.attempts FROM reset_codes r "
                     "JOIN users u ON u.id = r.user_id WHERE lower(u.email) = lower(?)"),
      {email});
  if (!row.next())
    throw refused;
  const QString userId = row.value(0).toString();
  if (row.value(2).toLongLong() < context_.nowSeconds() || row.value(3).toInt() >= maxCodeAttempts) {
    context_.db.run(QStringLiteral("DELETE FROM reset_codes WHERE user_id = ?"), {userId});
    throw refused;
  }
  if (!crypto::constantTimeEquals(row.value(1).toString().toLatin1(), crypto::digest(code).toLatin1())) {
    context_.db.run(QStringLiteral("UPDATE reset_codes SET attempts = attempts + 1 WHERE user_id = ?"), {userId});
    throw refused;
  }
  // Used up now, before the hashing, so the same code cannot be used twice meanwhile.
  context_.db.run(QStringLiteral("DELETE FROM reset_codes WHERE user_id = ?"), {userId});
  return Response::afterWorker([newPassword, cost = context_.passwordCost] { return QVariant(crypto::hashPassword(newPassword, cost)); },
                               [this, userId](const QVariant& hash) {
                                 context_.db.transaction([&] {
                                   context_.db.run(QStringLiteral("UPDATE users SET password_hash = ?, failed_sign_ins = 0, "
                                                                  "locked_until = 0 WHERE id = ?"),
                                                   {hash, userId});
                                   context_.db.run(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
                                 });
                                 endedSessionsOf(userId);
                                 return Response::noContent();
                               });
}

QString AccountsApi::passwordHashOf(const QString& userId) const
{
  return context_.db.scalar(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"), {userId}).toString();
}

Response AccountsApi::changePassword(Request& request)
{
  const QString userId = requireUser(request);
  const BodyReader body(request);
  const QString current = body.text(QStringLiteral("current_password"));
  const QString next = body.text(QStringLiteral("new_password"));
  requireValidPassword(QStringLiteral("new_password"), next);
  const QString keptToken = crypto::digest(bearerToken(request));
  // The new hash, or nothing when the current password is wrong.
  auto work = [hash = passwordHashOf(userId), current, next, cost = context_.passwordCost] {
    return crypto::verifyPassword(hash, current) ? QVariant(crypto::hashPassword(next, cost)) : QVariant();
  };
  return Response::afterWorker(work, [this, userId, keptToken](const QVariant& newHash) {
    // 403, not 401: a wrong password must not look like an ended session to the client.
    if (!newHash.isValid())
      throw HttpError(403, QStringLiteral("The current password is wrong"));
    context_.db.transaction([&] {
      context_.db.run(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"), {newHash, userId});
      context_.db.run(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?"), {userId, keptToken});
    });
    endedSessionsOf(userId);
    return Response::noContent();
  });
}

Response AccountsApi::deleteAccount(Request& request)
{
  const QString userId = requireUser(request);
  const BodyReader body(request);
  auto work = [hash = passwordHashOf(userId), password = body.text(QStringLiteral("password"))] {
    return QVariant(crypto::verifyPassword(hash, password));
  };
  return Response::afterWorker(work, [this, userId](const QVariant& matches) {
    if (!matches.toBool())
      throw HttpError(403, QStringLiteral("Wrong password"));
    QStringList files;
    QSqlQuery songs = context_.db.run(QStringLiteral("SELECT audio_file, cover_file FROM songs WHERE owner_id = ?"), {userId});
    while (songs.next())
      files << songs.value(0).toString() << songs.value(1).toString();
    // Songs, favourites, playlists and sessions go with the account (foreign keys cascade).
    context_.db.run(QStringLiteral("DELETE FROM users WHERE id = ?"), {userId});
    endedSessionsOf(userId);
    removeMediaFiles(context_, files);
    return Response::noContent();
  });
}

Response AccountsApi::logout(Request& request)
{
  const QString userId = requireUser(request);
  context_.db.run(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {crypto::digest(bearerToken(request))});
  endedSessionsOf(userId);
  return Response::noContent();
}

void AccountsApi::endedSessionsOf(const QString& userId) const
{
  if (sessionsEnded_)
    sessionsEnded_(userId);
}

void AccountsApi::purgeExpired()
{
  const qint64 now = context_.nowSeconds();
  QSqlQuery expired = context_.db.run(QStringLiteral("DELETE FROM sessions WHERE last_used_at < ? RETURNING user_id"),
                                      {now - context_.sessionIdleSeconds});
  QSet<QString> users;
  while (expired.next())
    users.insert(expired.value(0).toString());
  for (const QString& userId : users)
    endedSessionsOf(userId);
  context_.db.run(QStringLiteral("DELETE FROM pending_second_steps WHERE expires_at < ?"), {now});
  context_.db.run(QStringLiteral("DELETE FROM reset_codes WHERE expires_at < ?"), {now});
  context_.db.run(QStringLiteral("DELETE FROM reset_requests WHERE requested_at <= ?"), {now - resetWindowSeconds});
}

AccountsApi::SecondStepSetup AccountsApi::enableSecondStep(const QString& email)
{
  const QString userId = context_.db.scalar(QStringLiteral("SELECT id FROM users WHERE lower(email) = lower(?)"), {email}).toString();
  if (userId.isEmpty())
    throw HttpError(404, QStringLiteral("Account not found"));
  SecondStepSetup setup;
  setup.secret = totp::base32Encode(crypto::randomBytes(20));
  setup.uri = totp::otpauthUri(email, setup.secret);
  context_.db.transaction([&] {
    context_.db.run(QStringLiteral("UPDATE users SET mfa_secret = ? WHERE id = ?"), {setup.secret, userId});
    context_.db.run(QStringLiteral("DELETE FROM recovery_codes WHERE user_id = ?"), {userId});
    for (int i = 0; i < 8; ++i) {
      const QString code = crypto::randomHex(5).toUpper();
      setup.recoveryCodes << code;
      context_.db.run(QStringLiteral("INSERT INTO recovery_codes (user_id, code_hash) VALUES (?, ?)"),
                      {userId, crypto::digest(code)});
    }
  });
  return setup;
}

}  // namespace orvane::server
