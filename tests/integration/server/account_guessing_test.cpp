#include "server_fixture.h"

#include "support/server_log.h"
#include "support/throwaway_server_options.h"

#include <QCryptographicHash>
#include <QUrl>

#include <functional>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Several clients on one machine: loopback addresses stand for sources, and 127.0.0.1 is a
// trusted proxy whose X-Forwarded-For names more of them.
class AccountGuessing : public ServerSuite {
public:
  // The per-account hourly ceiling on wrong passwords, kept low so a test can reach it; the spread
  // test divides it by four to get three sources of four guesses each, twelve in all.
  static constexpr int accountCeiling = 12;

  static void SetUpTestSuite()
  {
    server::ServerOptions options = throwawayServerOptions();
    options.demo = true;  // reset codes reach the log
    options.trustedProxies = {QHostAddress(QHostAddress::LocalHost)};
    options.accounts.wrongPasswordsPerAccountHour = accountCeiling;
    startServer(options);
  }

protected:
  // Builds a probe whose requests come from the given loopback address, which the server sees as
  // the client's source.
  HttpProbe from(const char* source) const { return HttpProbe(app().baseUrl(), QHostAddress(QString::fromLatin1(source))); }

  // Posts a JSON sign-in for the account's email with the given password; the forwarded header is
  // added only when non-empty, so the default argument sends a plain request.
  static ProbeReply signInFrom(const HttpProbe& probe, const Account& account, const QString& password,
                               const QByteArray& forwardedFor = {})
  {
    const QJsonObject body{{QStringLiteral("email"), account.email}, {QStringLiteral("password"), password}};
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!forwardedFor.isEmpty())
      headers.append({"X-Forwarded-For", forwardedFor});
    return probe.send("POST", QStringLiteral("/auth/login"), QJsonDocument(body).toJson(), {}, headers);
  }

  // Sends the same wrong password the given number of times and expects 401 each time; a failing
  // ASSERT_EQ here returns from this helper only, and the streamed index shows which guess broke.
  static void guessWrong(const HttpProbe& probe, const Account& account, int times, const QByteArray& forwardedFor = {})
  {
    for (int guess = 0; guess < times; ++guess)
      ASSERT_EQ(signInFrom(probe, account, QStringLiteral("wrong guess"), forwardedFor).status, 401) << guess;
  }
};

TEST_F(AccountGuessing, WrongPasswordsLockTheAccountOnlyForTheirSource)
{
  const Account account = newAccount();
  const HttpProbe guesser = from("127.0.0.2");
  // Five wrong guesses from one source are enough to lock the account for that source.
  guessWrong(guesser, account, 5);
  // Once locked, even the right password from the guessing source gets 429, with the
  // fifteen-minute wait in the detail.
  const ProbeReply refused = signInFrom(guesser, account, account.password);
  EXPECT_EQ(refused.status, 429) << "the right password too, from the guessing source";
  EXPECT_EQ(refused.detail(), QStringLiteral("Too many failed sign-ins. Try again in 15 minutes."));
  EXPECT_EQ(signInFrom(from("127.0.0.3"), account, account.password).status, 200) << "the owner elsewhere signs in";
  // One second past the fifteen-minute lock, so the lock has surely ended when the guesser tries
  // again.
  advanceServerClock(15 * 60 + 1);
  EXPECT_EQ(signInFrom(guesser, account, account.password).status, 200);
}

TEST_F(AccountGuessing, ForwardedAddressesAreSourcesOnlyBehindATrustedProxy)
{
  const Account account = newAccount();
  const HttpProbe proxy = from("127.0.0.1");
  // Through the trusted proxy, the guesses are charged to the last address in the header, not the
  // first.
  guessWrong(proxy, account, 5, "198.51.100.7, 203.0.113.5");
  // Naming only that last address meets the lock left by the five guesses.
  EXPECT_EQ(signInFrom(proxy, account, account.password, "203.0.113.5").status, 429);
  // With another address appended, the last entry is a new source and the right password is
  // accepted, so earlier entries do not decide the source.
  EXPECT_EQ(signInFrom(proxy, account, account.password, "203.0.113.5, 203.0.113.6").status, 200);

  // Anyone else's header names nobody: a new address per guess does not make new sources.
  const Account other = newAccount();
  const HttpProbe direct = from("127.0.0.4");
  // Not coming from the trusted proxy, the header is disregarded: each guess names a different
  // forwarded address, yet all five count against the direct address, which is locked on the sixth
  // try.
  for (int guess = 0; guess < 5; ++guess)
    guessWrong(direct, other, 1, "192.0.2." + QByteArray::number(guess));
  EXPECT_EQ(signInFrom(direct, other, other.password, "192.0.2.99").status, 429);
}

// A guesser spread over many addresses meets a limit too, without locking the owner out.
TEST_F(AccountGuessing, PastTheAccountsCeilingEverySourceGetsOneTryPerLockTime)
{
  const Account account = newAccount();
  const HttpProbe proxy = from("127.0.0.1");
  // Three sources times four guesses give twelve wrong guesses, reaching the account's ceiling
  // while no source reaches its own lock of five.
  for (int source = 0; source < accountCeiling / 4; ++source)
    guessWrong(proxy, account, 4, "203.0.113." + QByteArray::number(source));
  EXPECT_EQ(signInFrom(proxy, account, account.password, "203.0.113.0").status, 429)
      << "a source that has guessed waits, though it made fewer than five guesses";
  // A source that has not guessed yet still gets one judged try: its wrong password is answered
  // 401, not 429.
  EXPECT_EQ(signInFrom(proxy, account, QStringLiteral("wrong guess"), "203.0.113.50").status, 401);
  EXPECT_EQ(signInFrom(proxy, account, account.password, "203.0.113.50").status, 429) << "one try, then wait";
  EXPECT_EQ(signInFrom(proxy, account, account.password, "203.0.113.200").status, 200) << "the owner still gets in";
}

// Guesses sent side by side are each counted before any is judged.
TEST_F(AccountGuessing, GuessesSentAtOnceGetNoMoreTries)
{
  const Account account = newAccount();
  const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), account.email},
                                                    {QStringLiteral("password"), QStringLiteral("wrong guess")}})
                              .toJson();
  // Counts the replies that were judged as wrong passwords; the comparison adds one for each 401.
  int judged = 0;
  // Sixteen identical wrong sign-ins are sent concurrently from one source.
  for (const ProbeReply& reply : from("127.0.0.7").sendAtOnce(16, "POST", QStringLiteral("/auth/login"), body)) {
    judged += reply.status == 401;
    // Refused as locked, or as busy when the hashing pool was full.
    EXPECT_TRUE(reply.status == 401 || reply.status == 429 || reply.status == 503) << reply.status;
  }
  // However the sixteen interleave, at most five may be judged, the same as the per-source lock
  // for guesses sent one by one.
  EXPECT_LE(judged, 5) << "wrong passwords beyond the limit were looked at";
}

TEST_F(AccountGuessing, PasswordRechecksCountLikeSignInsFromTheirSource)
{
  // One password-rechecking route: a label for the trace, its method and path, the body field that
  // carries the password, and the detail a wrong one gets.
  struct Recheck {
    const char* what;
    QByteArray method;
    QString path;
    QString passwordField;
    QString wrongDetail;
  };
  const Recheck rechecks[] = {
      {"change password", "POST", QStringLiteral("/auth/change-password"), QStringLiteral("current_password"),
       QStringLiteral("The current password is wrong")},
      {"delete account", "DELETE", QStringLiteral("/auth/account"), QStringLiteral("password"), QStringLiteral("Wrong password")},
  };
  for (const Recheck& recheck : rechecks) {
    SCOPED_TRACE(recheck.what);
    const Account account = newAccount();
    const HttpProbe thief = from("127.0.0.5");
    // Sends a recheck with the stolen session's token from the thief's source; new_password is in
    // every body, and only the password field's name changes per route.
    const auto attempt = [&](const QString& password) {
      const QJsonObject body{{recheck.passwordField, password}, {QStringLiteral("new_password"), QStringLiteral("taken over")}};
      return thief.send(recheck.method, recheck.path, QJsonDocument(body).toJson(), account.token);
    };
    for (int guess = 0; guess < 5; ++guess) {
      const ProbeReply wrong = attempt(QStringLiteral("wrong guess"));
      // Wrong rechecks answer 403 with the route's own detail, and each one counts toward the
      // source's lock.
      EXPECT_EQ(wrong.status, 403) << guess;
      EXPECT_EQ(wrong.detail(), recheck.wrongDetail);
    }
    EXPECT_EQ(attempt(account.password).status, 429) << "a stolen session gives no unlimited guesses";
    // The recheck guesses share one count with sign-ins: the thief's source cannot sign in with
    // the right password either.
    EXPECT_EQ(signInFrom(thief, account, account.password).status, 429);
    EXPECT_EQ(signInFrom(from("127.0.0.6"), account, account.password).status, 200);
    // Moves past the lock before the next route, which uses the same thief and owner sources with
    // a fresh account.
    advanceServerClock(15 * 60 + 1);
  }
}

TEST_F(AccountGuessing, APasswordResetLiftsTheLock)
{
  // Kept alive through the test so the reset code written to the log can be read with
  // resetCodeFor.
  ServerLog log;
  const Account account = newAccount();
  // Locks the account for the default probe's source.
  guessWrong(http(), account, 5);
  ASSERT_EQ(signInFrom(http(), account, account.password).status, 429);
  http().postJson(QStringLiteral("/auth/forgot-password"), {{QStringLiteral("email"), account.email}});
  const ProbeReply reset = http().postJson(QStringLiteral("/auth/reset-password"),
                                           {{QStringLiteral("email"), account.email},
                                            {QStringLiteral("code"), ServerLog::resetCodeFor(account.email)},
                                            {QStringLiteral("new_password"), QStringLiteral("after the reset")}});
  ASSERT_EQ(reset.status, 204) << reset.body.toStdString();
  // The new password works at once from the locked source, so a successful reset clears the lock
  // rather than leaving it to run out.
  EXPECT_EQ(signInFrom(http(), account, QStringLiteral("after the reset")).status, 200);
}

}  // namespace

namespace {

// A name no account has is counted and locked like one (under its name in any case), at the app's
// sign-in and at /rest/, so the answers over the guesses, up to the lock and past its end, tell
// nobody which names have accounts.
TEST_F(AccountGuessing, UnknownNamesAnswerLikeKnownOnesUpToAndPastTheLock)
{
  // A sign-in route under test: its trace label, the loopback source guessing there, and a call
  // that makes one wrong guess at a name.
  struct Route {
    const char* what;
    const char* source;
    // What a wrong guess at the name is answered, as one text.
    std::function<QString(const HttpProbe&, const QString&)> guess;
  };
  const Route routes[] = {
      {"/auth/login", "127.0.0.20",
       [](const HttpProbe& probe, const QString& name) {
         const ProbeReply reply = probe.postJson(QStringLiteral("/auth/login"), {{QStringLiteral("email"), name},
                                                                                {QStringLiteral("password"), QStringLiteral("wrong")}});
         // Folds status and detail into one string so whole sequences of answers compare with one
         // EXPECT_EQ.
         return QString::number(reply.status) + u' ' + reply.detail();
       }},
      {"/rest/ping", "127.0.0.21",
       [](const HttpProbe& probe, const QString& name) {
         // Signs in through /rest/ with the plain wrong password in p and JSON output,
         // percent-encoding the name for u; only the error's code and message are kept.
         const QJsonObject error = probe.get(QStringLiteral("/rest/ping?p=wrong&f=json&u=") + QString::fromLatin1(QUrl::toPercentEncoding(name)))
                                       .json()[QStringLiteral("subsonic-response")][QStringLiteral("error")].toObject();
         return QString::number(error[QStringLiteral("code")].toInt()) + u' ' + error[QStringLiteral("message")].toString();
       }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.what);
    const HttpProbe guesser = from(route.source);
    // Collects eight answers for one name: seven wrong guesses, then one more after waiting out
    // the lock. Indexes 0 to 4 are the five counted failures, 5 and 6 meet the lock and 7 comes
    // after it.
    const auto answers = [&](const QString& name) {
      QStringList answered;
      // Guesses 1, 3 and 5 use the upper-cased name; the lock at index 5 comes only if both
      // spellings count toward one name.
      for (int guess = 0; guess < 7; ++guess)
        answered << route.guess(guesser, guess % 2 ? name.toUpper() : name);
      advanceServerClock(15 * 60 + 1);
      answered << route.guess(guesser, name);
      return answered;
    };
    // Each route gets a fresh account, and its eight guesses stay under the account ceiling of
    // twelve.
    const QStringList known = answers(newAccount().email);
    // The unknown name embeds the route's source, so each route guesses at a name no earlier route
    // has touched.
    const QStringList unknown = answers(QStringLiteral("nobody-%1@example.test").arg(QLatin1StringView(route.source)));
    EXPECT_EQ(unknown, known);
    // Index 5 is the sixth guess, the first after five failures, so it must carry the lock message
    // on both routes.
    EXPECT_TRUE(known[5].contains(QStringLiteral("Too many failed sign-ins. Try again in 15 minutes."))) << qPrintable(known.join(u'\n'));
    EXPECT_EQ(known[7], known[0]) << "the lock ends";
  }
}

// The production limits on attempts, on a server of its own.
class AccountAttempts : public ServerSuite {
public:
  // Copies the default per-source rate and burst from a fresh AccountLimits into the throwaway
  // options, so this server rations attempts with the production values.
  static void SetUpTestSuite()
  {
    server::ServerOptions options = throwawayServerOptions();
    options.accounts.attemptsPerSourceMinute = server::AccountLimits{}.attemptsPerSourceMinute;
    options.accounts.attemptBurstPerSource = server::AccountLimits{}.attemptBurstPerSource;
    startServer(options);
  }

protected:
  // Each at a name of its own, so no name's lock comes before the source's allowance runs out.
  static ProbeReply signInFrom(const char* source)
  {
    const HttpProbe probe(app().baseUrl(), QHostAddress(QString::fromLatin1(source)));
    // Static across calls and tests of this suite, so the numbered names never repeat while the
    // server runs.
    static int attempts = 0;
    const QJsonObject body{{QStringLiteral("email"), QStringLiteral("nobody-%1@example.test").arg(++attempts)},
                           {QStringLiteral("password"), QStringLiteral("any guess")}};
    return probe.send("POST", QStringLiteral("/auth/login"), QJsonDocument(body).toJson());
  }
};

// Each attempt may cost a password hash; one source cannot queue them without end.
TEST_F(AccountAttempts, AreRationedPerSourceWithABurstThenTenAMinute)
{
  // The first twenty attempts from one source are all judged (401), which uses up its burst.
  for (int attempt = 0; attempt < 20; ++attempt)
    ASSERT_EQ(signInFrom("127.0.0.2").status, 401) << attempt;
  const ProbeReply refused = signInFrom("127.0.0.2");
  EXPECT_EQ(refused.status, 429);
  // Retry-After is six seconds: at ten attempts a minute, one attempt comes back every 60 / 10 = 6
  // seconds.
  EXPECT_EQ(refused.header("Retry-After"), QByteArray("6"));
  EXPECT_EQ(refused.detail(), QStringLiteral("Too many attempts from this address. Try again in 6 seconds."));
  EXPECT_EQ(signInFrom("127.0.0.3").status, 401) << "another source is not held up";
  // Advancing exactly six seconds refills one attempt, so one more is judged and the next is
  // refused again.
  advanceServerClock(6);
  EXPECT_EQ(signInFrom("127.0.0.2").status, 401) << "one more after six seconds";
  EXPECT_EQ(signInFrom("127.0.0.2").status, 429);
}

// Other apps sign in by name at /rest/ (with a token of an app password): a name that has no account
// is answered like a wrong password and spends the source's attempts the same way.
TEST_F(AccountAttempts, GuessesAtUnknownNamesOfOtherAppsSpendTheSourcesAttempts)
{
  const Account account = newAccount();
  // Makes an app password for the account; the /rest/ sign-ins below use it, not the account
  // password.
  const ProbeReply made = http().postJson(QStringLiteral("/auth/app-passwords"), {{QStringLiteral("name"), QStringLiteral("Phone")}},
                                          account.token);
  ASSERT_EQ(made.status, 201) << made.body.toStdString();
  const QString password = made.json().value(QStringLiteral("password")).toString();
  // Pings /rest/ from a source with a salted token: the hex MD5 of the secret followed by the salt
  // sent as s. Returns the error object, which is empty when the sign-in succeeds.
  const auto pingAs = [](const char* source, const QString& name, const QString& secret) {
    const HttpProbe probe(app().baseUrl(), QHostAddress(QString::fromLatin1(source)));
    const QByteArray token = QCryptographicHash::hash((secret + QStringLiteral("a1b2")).toUtf8(), QCryptographicHash::Md5).toHex();
    const ProbeReply reply = probe.get(QStringLiteral("/rest/ping?f=json&s=a1b2&u=%1&t=%2")
                                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)), QString::fromLatin1(token)));
    return reply.json().value(QStringLiteral("subsonic-response")).toObject().value(QStringLiteral("error")).toObject();
  };
  // The real name with a wrong secret gives the reference answer for a wrong password, and it
  // spends the first attempt of the burst.
  const QJsonObject wrongPassword = pingAs("127.0.0.4", account.email, QStringLiteral("a guess"));
  EXPECT_EQ(wrongPassword.value(QStringLiteral("code")).toInt(), 40);
  // The rest of the burst, on names nobody has.
  for (int guess = 1; guess < server::AccountLimits{}.attemptBurstPerSource; ++guess) {
    // Counting from one, these unknown names spend the rest of the burst, even with the valid app
    // password, and each is answered exactly like the wrong password.
    ASSERT_EQ(pingAs("127.0.0.4", QStringLiteral("nobody-%1@example.test").arg(guess), password), wrongPassword)
        << "an unknown name is answered as a wrong password, guess " << guess;
  }
  // Now even the real name with the right app password is refused, because the source's attempts
  // are spent.
  const QJsonObject spent = pingAs("127.0.0.4", account.email, password);
  EXPECT_EQ(spent.value(QStringLiteral("message")).toString(),
            QStringLiteral("Too many failed sign-ins from this address. Try again later."));
  EXPECT_TRUE(pingAs("127.0.0.5", account.email, password).isEmpty()) << "other sources keep their attempts";
  // After a minute the source's allowance has refilled enough for the correct ping to pass.
  advanceServerClock(60);
  EXPECT_TRUE(pingAs("127.0.0.4", account.email, password).isEmpty()) << "the source's attempts come back";
}

}  // namespace
