/*
 * Serves the /auth routes: sign-up, sign-in with an optional authenticator step, password reset,
 * password change, account deletion and sign-out. Almost every route first draws from a per-source
 * rate limiter. Routes that check a password also consult CredentialCheck, which counts wrong
 * answers and locks an account for a source or for everyone. Password hashing and verifying run in
 * the first function given to Response::afterWorker, and the store updates run in the second,
 * which receives that result. So limits and locks are checked before the costly hash, and the
 * outcome is settled after it.
 */
#include "accounts_api.h"

#include "password_policy.h"
#include "reset_mail.h"

#include "http/body_reader.h"
#include "media/media_files.h"
#include "security/crypto.h"
#include "security/totp.h"

#include <QJsonObject>

namespace orvane::server {

namespace {

// Unknown address and wrong password get this same text, so the reply does not show which of the
// two was wrong.
const QString wrongCredentials = QStringLiteral("Wrong email or password");
const QString invalidCode = QStringLiteral("Invalid code");

void requireValidPassword(const QString& field, const QString& password)
{
  // passwordProblem returns a reason only when the password breaks the policy. That reason is
  // reported against the named form field.
  if (const auto problem = passwordProblem(password))
    throw valueError(field, *problem);
}

// The source as limits count it; one without an address counts as one source too.
QString sourceOf(const Request& request) { return request.source.toString(); }

// The public view of an account: id, name and email, and never the hash.
QJsonObject accountJson(const Account& account)
{
  return {{QStringLiteral("id"), account.id}, {QStringLiteral("name"), account.name}, {QStringLiteral("email"), account.email}};
}

}  // namespace

// The limiter allows a burst of attemptBurstPerSource and then attemptsPerSourceMinute a minute.
// It reads milliseconds from the context's clock, the same clock the stores use.
AccountsApi::AccountsApi(ServerContext& context, AccountStores stores, const AccountLimits& limits)
    : context_(context),
      stores_(stores),
      limits_(limits),
      attempts_({limits.attemptsPerSourceMinute, limits.attemptBurstPerSource},
                [&context] { return context.now().toMSecsSinceEpoch(); })
{
}

void AccountsApi::addRoutes(Router& router)
{
  // Every route except GET /auth and logout is wrapped by attempt, so each request to them spends
  // one unit of the source's allowance.
  router.add("POST", QStringLiteral("/auth/signup"), Access::anyone, attempt(&AccountsApi::signUp));
  router.add("POST", QStringLiteral("/auth/login"), Access::anyone, attempt(&AccountsApi::signIn));
  router.add("POST", QStringLiteral("/auth/login/mfa"), Access::anyone, attempt(&AccountsApi::secondStep));
  router.add("GET", QStringLiteral("/auth"), Access::signedIn, [this](Request& r) { return currentUser(r); });
  router.add("POST", QStringLiteral("/auth/forgot-password"), Access::anyone, attempt(&AccountsApi::forgotPassword));
  router.add("POST", QStringLiteral("/auth/reset-password"), Access::anyone, attempt(&AccountsApi::resetPassword));
  router.add("POST", QStringLiteral("/auth/change-password"), Access::signedIn, attempt(&AccountsApi::changePassword));
  router.add("DELETE", QStringLiteral("/auth/account"), Access::signedIn, attempt(&AccountsApi::deleteAccount));
  router.add("POST", QStringLiteral("/auth/logout"), Access::signedIn, [this](Request& r) { return logout(r); });
}

// take returns the seconds to wait once the source has used up its allowance. For a wait of 12 the
// reply is 429 "Try again in 12 seconds." with the header Retry-After: 12. The refusal is thrown
// before the route runs, so a refused request costs no hashing.
Handler AccountsApi::attempt(Response (AccountsApi::*route)(Request&))
{
  return [this, route](Request& request) {
    if (const std::optional<int> wait = attempts_.take(request.source)) {
      Response refusal = Response::detail(429, QStringLiteral("Too many attempts from this address. Try again in %1 seconds.").arg(*wait));
      refusal.headers.append({"Retry-After", QByteArray::number(*wait)});
      throw HttpError(refusal);
    }
    return (this->*route)(request);
  };
}

// Applies the same per-source allowance and refusal to any handler, not only to a member route.
Handler AccountsApi::rationed(Handler handler)
{
  return [this, handler = std::move(handler)](Request& request) {
    if (const std::optional<int> wait = attempts_.take(request.source)) {
      Response refusal = Response::detail(429, QStringLiteral("Too many attempts from this address. Try again in %1 seconds.").arg(*wait));
      refusal.headers.append({"Retry-After", QByteArray::number(*wait)});
      throw HttpError(refusal);
    }
    return handler(request);
  };
}

AccountsApi::NewAccount AccountsApi::checkNewAccount(const QString& rawName, const QString& rawEmail,
                                                    const QString& password) const
{
  // Name and email are trimmed, but the password is kept as typed. The name must be 1 to 100
  // characters after trimming. The first failing check throws, in the order name, email, password.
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
  if (stores_.accounts.emailTaken(account.email))
    throw HttpError(400, QStringLiteral("Email already registered"));
  return stores_.accounts.create(account.name, account.email, passwordHash);
}

const QString& AccountsApi::standInHash() const
{
  // call_once makes the hash of a random token on first use only, even when several threads call
  // at once. The reference stays valid because the member lives as long as the object.
  std::call_once(standInMade_, [this] { standInHash_ = crypto::hashPassword(crypto::randomToken(), context_.passwordCost); });
  return standInHash_;
}

QString AccountsApi::createAccount(const QString& name, const QString& email, const QString& password)
{
  // Runs the same checks and hashing as sign-up, but in one synchronous call, with no rate limit
  // and no registrationOpen check.
  return insertAccount(checkNewAccount(name, email, password), crypto::hashPassword(password, context_.passwordCost));
}

SecondStepSetup AccountsApi::enableSecondStep(const QString& email)
{
  const std::optional<Account> account = stores_.accounts.findByEmail(email);
  // An address with no account is reported as NotFound.
  if (!account)
    throw NotFound(QStringLiteral("Account not found"));
  return stores_.secondSteps.enable(*account);
}

Response AccountsApi::signUp(Request& request)
{
  // A closed server refuses with 403 before the body is read or any attempt is recorded.
  if (!limits_.registrationOpen)
    throw HttpError(403, QStringLiteral("This server does not take new sign-ups. Ask its owner for an account."));
  const BodyReader body(request);
  // Read in the order of the form, so the first field at fault is the one reported.
  const QString name = body.text(QStringLiteral("name"));
  const QString email = body.text(QStringLiteral("email"));
  const QString password = body.text(QStringLiteral("password"));
  // Invalid input is rejected before the attempt is recorded, so malformed forms do not use up the
  // hourly sign-ups.
  const NewAccount account = checkNewAccount(name, email, password);
  // Counted before the address is looked at, so sign-up cannot list the addresses that have accounts
  // any faster than accounts can be made.
  if (stores_.accounts.recordSignUpAttempt(sourceOf(request)) > limits_.signUpsPerSourceHour)
    throw HttpError(429, QStringLiteral("Too many sign-ups from this address. Try again in an hour."));
  if (stores_.accounts.emailTaken(account.email))
    throw HttpError(400, QStringLiteral("Email already registered"));
  // Only the hash is made in the work function. The insert happens in the continuation, and the
  // 201 reply is read back from the store.
  return Response::afterWorker([password, cost = context_.passwordCost] { return QVariant(crypto::hashPassword(password, cost)); },
                               [this, account](const QVariant& hash) {
                                 const QString id = insertAccount(account, hash.toString());
                                 return Response::json(201, QJsonDocument(accountJson(stores_.accounts.find(id))));
                               });
}

Response AccountsApi::signedIn(const QString& userId)
{
  // Opens a session for the user and returns 200 with the account and its bearer token.
  const QString token = stores_.sessions.open(userId);
  return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("user"), accountJson(stores_.accounts.find(userId))},
                                                       {QStringLiteral("token"), token}}));
}

Response AccountsApi::signIn(Request& request)
{
  const BodyReader body(request);
  // The address is trimmed to match how it was stored at sign-up. The password is used exactly as
  // sent.
  const QString email = body.text(QStringLiteral("email")).trimmed();
  const QString password = body.text(QStringLiteral("password"));

  const std::optional<StoredCredentials> stored = stores_.accounts.credentialsFor(email);
  const QString source = sourceOf(request);
  if (!stored) {
    // Counted and locked like an account's guesses, so the answers do not tell the name has none.
    if (stores_.credentials.unknownNameLocked(email, source))
      throw tooManySignIns();
    // For an address with no account, the given password is still verified against the hash of a
    // random token, so this reply takes as long as a real check. The result is ignored, and the
    // reply is always 429 or the shared 401.
    return Response::afterWorker([standIn = standInHash(), password] { return QVariant(crypto::verifyPassword(standIn, password)); },
                                 [this, email, source](const QVariant&) -> Response {
                                   if (stores_.credentials.settleUnknownName(email, source) == CredentialCheck::Outcome::locked)
                                     throw tooManySignIns();
                                   throw HttpError(401, wrongCredentials);
                                 });
  }
  // The lock is checked before hashing, so a locked source gets 429 at once and costs no hash.
  if (stores_.credentials.passwordLocked(stored->userId, source, CredentialCheck::PasswordUse::signIn))
    throw tooManySignIns();
  return Response::afterWorker([hash = stored->passwordHash, password] { return QVariant(crypto::verifyPassword(hash, password)); },
                               [this, userId = stored->userId, source](const QVariant& matches) {
                                 return afterSignInCheck(userId, source, matches.toBool());
                               });
}

HttpError AccountsApi::tooManySignIns() const
{
  return HttpError(429, QStringLiteral("Too many failed sign-ins. Try again in %1 minutes.").arg(stores_.credentials.lockMinutes()));
}

Response AccountsApi::afterSignInCheck(const QString& userId, const QString& source, bool passwordMatches)
{
  // Throws 429 or 401 unless the password matched and the account is not locked. settlePassword
  // records the result either way.
  requirePassword(userId, source, CredentialCheck::PasswordUse::signIn, passwordMatches, HttpError(401, wrongCredentials));
  if (stores_.accounts.secondStepSecretOf(userId).isEmpty())
    return signedIn(userId);
  // Accounts with an authenticator key get a pending token and 202 instead of a session. The token
  // is then sent with a code to /auth/login/mfa.
  const QString pending = stores_.secondSteps.open(userId);
  return Response::json(202, QJsonDocument(QJsonObject{{QStringLiteral("mfa_token"), pending}}));
}

Response AccountsApi::secondStep(Request& request)
{
  const BodyReader body(request);
  const QString token = body.text(QStringLiteral("mfa_token"));
  // Spaces and hyphens are removed, so "123 456" and "123-456" both become "123456".
  const QString code = body.text(QStringLiteral("code")).remove(u' ').remove(u'-');

  const std::optional<PendingSecondStep> pending = stores_.secondSteps.find(token);
  // An unknown token and an expired one get the same 401, and the client must start the sign-in
  // again.
  if (!pending || pending->expiresAt < context_.nowSeconds())
    throw HttpError(401, QStringLiteral("The sign-in has expired. Sign in again."));
  // Once the token has collected maxCodeAttempts wrong codes it is closed, so further codes need a
  // new sign-in.
  if (pending->wrongCodes >= maxCodeAttempts) {
    stores_.secondSteps.close(token);
    throw HttpError(429, QStringLiteral("Too many wrong codes. Sign in again."));
  }

  const QString& userId = pending->userId;
  const auto codeIsRight = [&] {
    // Six characters are treated as an authenticator code. Any other length is tried as a recovery
    // code.
    if (code.size() != 6)
      return stores_.secondSteps.useRecoveryCode(userId, code);
    const std::optional<qint64> step = totp::matchingStep(totp::base32Decode(pending->secret), code, context_.nowSeconds());
    // A matching time step counts as right only if claimStep accepts that step for the user.
    return step && stores_.secondSteps.claimStep(userId, *step);
  };
  // checkSecondStep runs codeIsRight and applies the account-wide lock. Locked closes the pending
  // token and answers 429. Wrong counts against the token and answers 400. Accepted falls through
  // to open a session.
  switch (stores_.credentials.checkSecondStep(userId, codeIsRight)) {
  case CredentialCheck::Outcome::locked:
    stores_.secondSteps.close(token);
    throw tooManySignIns();
  case CredentialCheck::Outcome::wrong:
    stores_.secondSteps.countWrongCode(token);
    throw HttpError(400, invalidCode);
  case CredentialCheck::Outcome::accepted:
    break;
  }
  // The pending token is closed before the session opens, so it cannot be used for a second
  // sign-in.
  stores_.secondSteps.close(token);
  return signedIn(pending->userId);
}

Response AccountsApi::currentUser(Request& request)
{
  return Response::json(200, QJsonDocument(accountJson(stores_.accounts.find(request.userId))));
}

Response AccountsApi::forgotPassword(Request& request)
{
  const BodyReader body(request);
  const QString email = body.text(QStringLiteral("email")).trimmed();
  // Counted per address whether or not it has an account, so the limit tells nothing either.
  // Recorded before it is counted, so requests sent side by side cannot get past the limit.
  stores_.resetCodes.recordRequest(email);
  // With a limit of 3, the fourth request within the hour counts 4, which is more than 3, so it
  // gets 429.
  if (stores_.resetCodes.recentRequests(email) > limits_.resetCodesPerHour)
    throw HttpError(429, QStringLiteral("Too many reset codes were asked for. Try again in an hour."));

  // To the address the account has, never to the text typed (which may differ in more than case).
  if (const std::optional<Account> account = stores_.accounts.findByEmail(email))
    sendResetCode(context_, account->email, stores_.resetCodes.issue(account->id));
  // The reply is 202 whether or not an account exists, so it never tells the caller if an address
  // is registered.
  return Response{202};
}

Response AccountsApi::resetPassword(Request& request)
{
  const BodyReader body(request);
  const QString email = body.text(QStringLiteral("email")).trimmed();
  const QString code = body.text(QStringLiteral("code")).trimmed();
  const QString newPassword = body.text(QStringLiteral("new_password"));
  // The new password is checked first, so a weak password is refused without spending a code
  // guess.
  requireValidPassword(QStringLiteral("new_password"), newPassword);

  const HttpError refused(400, QStringLiteral("Invalid or expired code"));
  // countGuess returns the address's stored code with its guesses counted, or nothing when there
  // is none. Every refusal below gets the same 400.
  const std::optional<ResetCode> stored = stores_.resetCodes.countGuess(email);
  if (!stored)
    throw refused;
  const QString userId = stored->userId;
  // An expired code, or one with too many guesses, is discarded for the user, so even the right
  // code no longer works.
  if (stored->expiresAt < context_.nowSeconds() || stored->guesses > maxCodeAttempts) {
    stores_.resetCodes.discard(userId);
    throw refused;
  }
  // A locked account's codes are refused with the same reply as a wrong code.
  const auto codeIsRight = [&] {
    return crypto::constantTimeEquals(stored->codeHash.toLatin1(), ResetCodeStore::digestOf(code).toLatin1());
  };
  // Anything other than accepted is refused, whether the code was wrong or the account is locked.
  if (stores_.credentials.checkResetCode(userId, codeIsRight) != CredentialCheck::Outcome::accepted)
    throw refused;
  // Used up now, before the hashing, so the same code cannot be used twice meanwhile.
  stores_.resetCodes.discard(userId);
  return Response::afterWorker([newPassword, cost = context_.passwordCost] { return QVariant(crypto::hashPassword(newPassword, cost)); },
                               [this, userId](const QVariant& hash) {
                                 // All of the user's sessions end. Inside the callback the new
                                 // hash is stored, app passwords are removed and the wrong-guess
                                 // counts are cleared, so the account starts over with a clean
                                 // record.
                                 stores_.sessions.endAll(userId, [&] {
                                   stores_.accounts.setPasswordHash(userId, hash.toString());
                                   stores_.appPasswords.removeAllOf(userId);
                                   stores_.credentials.clear(userId);
                                 });
                                 return Response::noContent();
                               });
}

void AccountsApi::requirePassword(const QString& userId, const QString& source, CredentialCheck::PasswordUse use,
                                  bool matches, const HttpError& wrong)
{
  // Translates the recorded outcome into a reply: locked becomes 429, wrong throws the error the
  // caller passed in, and accepted returns normally.
  switch (stores_.credentials.settlePassword(userId, source, use, matches)) {
  case CredentialCheck::Outcome::locked:
    throw tooManySignIns();
  case CredentialCheck::Outcome::wrong:
    throw wrong;
  case CredentialCheck::Outcome::accepted:
    break;
  }
}

Response AccountsApi::changePassword(Request& request)
{
  const QString userId = request.userId;
  const QString source = sourceOf(request);
  const BodyReader body(request);
  const QString current = body.text(QStringLiteral("current_password"));
  const QString next = body.text(QStringLiteral("new_password"));
  requireValidPassword(QStringLiteral("new_password"), next);
  // A stolen session must not make the password guessable: re-checks count like sign-ins.
  if (stores_.credentials.passwordLocked(userId, source, CredentialCheck::PasswordUse::recheck))
    throw tooManySignIns();
  // The new hash, or nothing when the current password is wrong.
  auto work = [hash = stores_.accounts.passwordHashOf(userId), current, next, cost = context_.passwordCost] {
    return crypto::verifyPassword(hash, current) ? QVariant(crypto::hashPassword(next, cost)) : QVariant();
  };
  return Response::afterWorker(work, [this, userId, source, keptToken = request.bearerToken()](const QVariant& newHash) {
    // 403, not 401: a wrong password must not look like an ended session to the client.
    requirePassword(userId, source, CredentialCheck::PasswordUse::recheck, newHash.isValid(),
                    HttpError(403, QStringLiteral("The current password is wrong")));
    // Every session except the one making the request ends, and app passwords are removed along
    // with the old hash.
    stores_.sessions.endAllExcept(userId, keptToken, [&] {
      stores_.accounts.setPasswordHash(userId, newHash.toString());
      stores_.appPasswords.removeAllOf(userId);
    });
    return Response::noContent();
  });
}

Response AccountsApi::deleteAccount(Request& request)
{
  const QString userId = request.userId;
  const QString source = sourceOf(request);
  const BodyReader body(request);
  if (stores_.credentials.passwordLocked(userId, source, CredentialCheck::PasswordUse::recheck))
    throw tooManySignIns();
  // The body is read into the work function here, before the worker runs.
  auto work = [hash = stores_.accounts.passwordHashOf(userId), password = body.text(QStringLiteral("password"))] {
    return QVariant(crypto::verifyPassword(hash, password));
  };
  return Response::afterWorker(work, [this, userId, source](const QVariant& matches) {
    requirePassword(userId, source, CredentialCheck::PasswordUse::recheck, matches.toBool(),
                    HttpError(403, QStringLiteral("Wrong password")));
    // The media file list is read before the account is removed, because removing the account
    // cascades to the song rows that name those files.
    const QStringList files = stores_.songs.mediaFilesOf(userId);
    stores_.sessions.endAll(userId, [&] { stores_.accounts.remove(userId); });
    // The files are removed only after the account is gone, so a failed removal of the account
    // leaves its files in place.
    removeMediaFiles(context_, files);
    return Response::noContent();
  });
}

Response AccountsApi::logout(Request& request)
{
  // Ends only the session whose token came with this request. The user's other sessions stay open.
  stores_.sessions.end(request.bearerToken());
  return Response::noContent();
}

}  // namespace orvane::server
