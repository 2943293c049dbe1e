/*
 * Signs API callers in from their request parameters, by an API key or by a username with a salted
 * token or a password, and only app passwords are compared. signIn first checks the source's
 * allowance on the account routes. It then either hands off to byApiKey, or looks up the account,
 * checks its lock, tries each secret through matchingPassword and lets CredentialCheck settle the
 * outcome. Refusals that go through refuse spend one of the source's attempts before throwing. A
 * right password for the same account and source within the last minute skips the counting,
 * through a mutex-guarded hash that acceptedLately reads and rememberAccepted fills.
 */
#include "subsonic_auth.h"

#include "security/crypto.h"

#include <QCryptographicHash>

namespace orvane::server::subsonic {

namespace {

// One message for an unknown name and for a wrong password alike, so the answer does not tell them
// apart.
const QString wrongSignIn = QStringLiteral("Wrong username or password.");
// A remembered sign-in counts while its time is strictly later than now minus 60: accepted at
// second 1000, it skips counting up to second 1059 and is counted again at 1060.
constexpr qint64 acceptedForSeconds = 60;
// Cap on remembered sign-ins; see rememberAccepted for what happens when it is reached.
constexpr qsizetype acceptedAtMost = 10'000;
// Account ids are random hex: none is empty.
const QString unknownNameId = QStringLiteral("");

// Turns the "enc:" form into the text its hex spells, so "enc:616263" gives "abc"; any value
// without the prefix is returned unchanged.
QString clearPassword(const QString& given)
{
  if (!given.startsWith(QLatin1StringView("enc:")))
    return given;
  return QString::fromUtf8(QByteArray::fromHex(given.mid(4).toLatin1()));
}

}  // namespace

Authenticator::SignedIn Authenticator::signIn(const Params& params, const QHostAddress& source)
{
  // The allowance is checked before any parameter is read, and this refusal does not spend a
  // further attempt.
  if (!attempts_.hasAttempt(source))
    throw Failure(wrongCredentials, QStringLiteral("Too many failed sign-ins from this address. Try again later."));
  const QString apiKey = params.value(QStringLiteral("apiKey"));
  // An API key stands alone; sending "u" with it is refused rather than ignored.
  if (!apiKey.isEmpty()) {
    if (params.has(QStringLiteral("u")))
      throw Failure(conflictingMechanisms, QStringLiteral("Give either an API key or a username, not both."));
    return byApiKey(apiKey, source);
  }
  // From here on a username is required; when both 't' and 's' are present the token is used, the
  // same choice matchingPassword makes.
  const QString username = params.required(QStringLiteral("u"));
  const bool token = params.has(QStringLiteral("t")) && params.has(QStringLiteral("s"));
  if (!token && !params.has(QStringLiteral("p")))
    throw Failure(missingParameter, QStringLiteral("Required parameter 't' and 's', 'p' or 'apiKey' is missing."));
  // The trimmed name is both what is looked up and what an unknown name is locked under.
  const QString name = username.trimmed();
  const std::optional<Account> account = accounts_.findByEmail(name);
  // An unknown name takes the way of an account's, under an id no account has: the same statements,
  // a password opened and compared, and its guesses counted and locked alike, so neither the
  // answers nor their time tell which names have accounts. Its guesses spend the source's attempts
  // like any other.
  const QString userId = account ? account->id : unknownNameId;
  const QString sourceText = source.toString();
  const auto use = CredentialCheck::PasswordUse::signIn;
  // The lock is checked before any comparison, so even the right password fails while the account,
  // or the unknown name, is locked for this source.
  if (account ? credentials_.passwordLocked(userId, sourceText, use) : credentials_.unknownNameLocked(name, sourceText))
    throw Failure(wrongCredentials, QStringLiteral("Too many failed sign-ins. Try again in %1 minutes.").arg(credentials_.lockMinutes()));
  // For an unknown name the list gets one extra secret, so a comparison still runs as it would for
  // an account.
  std::vector<AppSecret> secrets = passwords_.secretsOf(userId);
  if (!account)
    secrets.push_back(passwords_.standInSecret());
  // The stand-in's id is empty: even a match proves nothing.
  const QString passwordId = matchingPassword(secrets, params);
  // The key pairs account and source, so a sign-in remembered from one address does not skip
  // counting from another.
  const QString acceptedKey = userId + u'|' + sourceText;
  // Only a proven password seen accepted within the last minute returns here, without going
  // through CredentialCheck again.
  if (!passwordId.isEmpty() && acceptedLately(acceptedKey)) {
    passwords_.markUsed(passwordId);
    return {account->id, account->email};
  }
  // Every other attempt, right or wrong, is settled by CredentialCheck, per account and source for
  // accounts and by name and source for unknown names.
  const CredentialCheck::Outcome outcome = account ? credentials_.settlePassword(userId, sourceText, use, !passwordId.isEmpty())
                                                   : credentials_.settleUnknownName(name, sourceText);
  switch (outcome) {
  case CredentialCheck::Outcome::accepted:
    // Only a fresh acceptance is remembered, which starts the next minute without counting.
    rememberAccepted(acceptedKey);
    passwords_.markUsed(passwordId);
    return {account->id, account->email};
  case CredentialCheck::Outcome::locked:
    // Reaching the lock also spends one of the source's attempts.
    attempts_.takeAttempt(source);
    throw Failure(wrongCredentials, QStringLiteral("Too many failed sign-ins. Try again in %1 minutes.").arg(credentials_.lockMinutes()));
  case CredentialCheck::Outcome::wrong:
    break;
  }
  // A wrong password spends a source attempt and throws the shared message; refuse never returns,
  // so control never reaches the end of the function.
  refuse(source, wrongCredentials, wrongSignIn);
}

// The key is looked up among all app passwords, so it alone names the account; an unknown key
// spends a source attempt like a wrong password.
Authenticator::SignedIn Authenticator::byApiKey(const QString& apiKey, const QHostAddress& source)
{
  const auto found = passwords_.findBySecret(apiKey);
  if (!found)
    refuse(source, invalidApiKey, QStringLiteral("Invalid API key."));
  const auto& [userId, passwordId] = *found;
  // A key is a whole secret of about 99 bits: nobody guesses one for an account, so none is counted
  // per account; a locked account is still locked.
  if (credentials_.passwordLocked(userId, source.toString(), CredentialCheck::PasswordUse::signIn))
    throw Failure(wrongCredentials, QStringLiteral("Too many failed sign-ins. Try again in %1 minutes.").arg(credentials_.lockMinutes()));
  passwords_.markUsed(passwordId);
  return {userId, accounts_.find(userId).email};
}

QString Authenticator::matchingPassword(const std::vector<AppSecret>& secrets, const Params& params)
{
  // Token form: the hex md5 of secret followed by salt is compared with 't' lowercased, so an
  // upper-case hex token still matches; the first secret that matches gives its id.
  if (params.has(QStringLiteral("t")) && params.has(QStringLiteral("s"))) {
    const QByteArray token = params.value(QStringLiteral("t")).toLower().toLatin1();
    const QByteArray salt = params.value(QStringLiteral("s")).toUtf8();
    for (const AppSecret& secret : secrets) {
      const QByteArray expected = QCryptographicHash::hash(secret.secret.toUtf8() + salt, QCryptographicHash::Md5).toHex();
      if (crypto::constantTimeEquals(expected, token))
        return secret.id;
    }
    return {};
  }
  // Password form: 'p' is compared whole after "enc:" is undone, each secret in constant time.
  const QByteArray given = clearPassword(params.value(QStringLiteral("p"))).toUtf8();
  for (const AppSecret& secret : secrets) {
    if (crypto::constantTimeEquals(secret.secret.toUtf8(), given))
      return secret.id;
  }
  return {};
}

// Every refusal that spends an attempt ends here.
void Authenticator::refuse(const QHostAddress& source, int code, const QString& message)
{
  attempts_.takeAttempt(source);
  throw Failure(code, message);
}

bool Authenticator::acceptedLately(const QString& key)
{
  // Requests are answered concurrently, so the hash is read and written only under the lock.
  const QMutexLocker locked(&acceptedLock_);
  const auto found = accepted_.constFind(key);
  return found != accepted_.cend() && *found > context_.nowSeconds() - acceptedForSeconds;
}

void Authenticator::rememberAccepted(const QString& key)
{
  const QMutexLocker locked(&acceptedLock_);
  // At the cap the whole hash is dropped rather than aged, which keeps it bounded; each pair is
  // simply counted once more on its next sign-in.
  if (accepted_.size() >= acceptedAtMost)
    accepted_.clear();
  accepted_.insert(key, context_.nowSeconds());
}

}  // namespace orvane::server::subsonic
