/*
 * Covers the local session store. The tests check where the login token comes from at start: the
 * key store first, then an entry an older version left in preferences, which load moves into the
 * key store. They also check how saving and removing behave when the key store fails, and that the
 * cached user is kept without its token. FakeSecureKeyStore can be told to fail reads, writes or
 * removals, and DiagnosticsCapture collects the logged lines each case compares.
 */
#include "features/auth/repositories/auth_local_repository.h"

#include "support/fakes/diagnostics_capture.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_secure_key_store.h"
#include "support/pending.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Both stores use this same key, so a test can look for the token in either place.
const QString tokenKey = QStringLiteral("x-auth-token");

// One start-up scenario: what each store holds and which key-store operations fail, followed by
// the token, key-store content, preferences entry and log expected after load.
struct LoadCase {
  const char* name;
  const char* secureToken;  // nullptr: none saved
  const char* legacyToken;  // left in the preferences by an older version
  bool readFails;
  bool writeFails;
  const char* expectedToken;
  const char* expectedSecureAfter;
  bool legacyKept;
  QString expectedLog;
};

class SessionLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SessionLoad, FindsTheTokenAndMovesAnOldOneIntoTheKeyStore)
{
  const LoadCase& c = GetParam();
  FakePreferences preferences;
  FakeSecureKeyStore keyStore;
  DiagnosticsCapture log;
  if (c.secureToken)
    keyStore.values.insert(tokenKey, QString::fromUtf8(c.secureToken));
  if (c.legacyToken)
    preferences.setString(tokenKey, QString::fromUtf8(c.legacyToken));
  keyStore.failReads = c.readFails;
  keyStore.failWrites = c.writeFails;

  const auto session = finished(AuthLocalRepository::load(preferences, keyStore));

  // token() gives no value when neither store supplied one.
  EXPECT_EQ(session->token(), c.expectedToken ? std::optional(QString::fromUtf8(c.expectedToken)) : std::nullopt);
  EXPECT_EQ(keyStore.values.value(tokenKey), QString::fromUtf8(c.expectedSecureAfter));
  EXPECT_EQ(preferences.getString(tokenKey).has_value(), c.legacyKept);
  EXPECT_EQ(log.lines.join(u'|'), c.expectedLog);
}

// Traced: with only a legacy p1 and failing writes, load still uses p1, the key store stays empty
// and the preferences entry is kept so a later start can move it. With failing reads, a legacy p1
// is still used and moved, because writes work.
INSTANTIATE_TEST_SUITE_P(
    Devices, SessionLoad,
    ::testing::Values(
        LoadCase{"NothingSaved", nullptr, nullptr, false, false, nullptr, "", false, {}},
        LoadCase{"SecureOnly", "s1", nullptr, false, false, "s1", "s1", false, {}},
        LoadCase{"OldVersionTokenIsMoved", nullptr, "p1", false, false, "p1", "p1", false, {}},
        LoadCase{"BothSavedSecureWins", "s1", "p1", false, false, "s1", "s1", false, {}},
        LoadCase{"FailedMoveKeepsTheOldEntryForNextStart", nullptr, "p1", false, true, "p1", "", true,
                 QStringLiteral("Could not move the saved login: key store refused the write")},
        LoadCase{"UnreadableKeyStoreStartsSignedOut", nullptr, nullptr, true, false, nullptr, "", false,
                 QStringLiteral("Could not read the saved login: key store locked")},
        LoadCase{"UnreadableKeyStoreStillUsesTheOldToken", nullptr, "p1", true, false, "p1", "p1", false,
                 QStringLiteral("Could not read the saved login: key store locked")}),
    [](const auto& info) { return std::string(info.param.name); });

struct SessionStore : ::testing::Test {
  FakePreferences preferences;
  FakeSecureKeyStore keyStore;
  DiagnosticsCapture log;
  // Declared after the fakes and the log so that they exist before the repository is built from
  // them.
  AuthLocalRepository session{preferences, keyStore, std::nullopt};
  const UserModel user{QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.test"),
                       QStringLiteral("secret-token")};
};

TEST_F(SessionStore, TokenIsUsableBeforeItsSaveFinishesAndAFailedSaveKeepsItForThisRun)
{
  keyStore.failWrites = true;
  // The returned task is held but never awaited, so the checks below see the state right after
  // setToken returns: the token is already usable in memory and the failed write is already
  // logged.
  auto saving = session.setToken(QStringLiteral("t1"));
  EXPECT_EQ(session.token(), QStringLiteral("t1"));
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("Could not save the login: key store refused the write")});
  EXPECT_FALSE(keyStore.values.contains(tokenKey));
}

TEST_F(SessionStore, CachedCopyHoldsNoTokenAndGetsTheRunsTokenWhenRead)
{
  session.saveUser(user);
  // Only id, name and email are written, so the token never reaches preferences.
  EXPECT_EQ(preferences.getString(QStringLiteral("cached-user")),
            QStringLiteral(R"({"id":"u1","name":"Ada","email":"ada@example.test"})"));
  // With no token in this run, the cached copy is withheld completely instead of being returned
  // without a token.
  EXPECT_EQ(session.getCachedUser(), std::nullopt) << "no token in this run";

  finished(session.setToken(QStringLiteral("t1")));
  // The copy that is read back takes the run's token, so it equals the saved user with t1 in place
  // of secret-token.
  EXPECT_EQ(session.getCachedUser(), user.copyWith(QStringLiteral("t1")));
}

TEST_F(SessionStore, UnusableCachedCopiesGiveNoUser)
{
  finished(session.setToken(QStringLiteral("t1")));
  // An empty id, a missing id, a numeric id, an array and unparsable text each read as no user.
  for (const QString& entry : {QStringLiteral(R"({"id":"","name":"Ada"})"), QStringLiteral(R"({"name":"Ada"})"),
                               QStringLiteral(R"({"id":7})"), QStringLiteral("[1,2]"), QStringLiteral("{broken")}) {
    preferences.setString(QStringLiteral("cached-user"), entry);
    EXPECT_EQ(session.getCachedUser(), std::nullopt) << entry.toStdString();
  }
}

TEST_F(SessionStore, RemoveTokenForgetsEverythingAndLogsAFailedDelete)
{
  finished(session.setToken(QStringLiteral("t1")));
  session.saveUser(user);
  keyStore.failRemoves = true;
  // A refused removal is logged, but the in-memory token and the cached user are dropped all the
  // same.
  finished(session.removeToken());
  EXPECT_EQ(session.token(), std::nullopt);
  EXPECT_EQ(session.getCachedUser(), std::nullopt);
  EXPECT_FALSE(preferences.values.contains(QStringLiteral("cached-user")));
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("Could not remove the saved login: key store refused the removal")});

  // Once the fake allows removals, a second removeToken clears the key store, so the call can
  // simply be repeated after a failure.
  keyStore.failRemoves = false;
  finished(session.removeToken());
  EXPECT_FALSE(keyStore.values.contains(tokenKey));
}

TEST(UserModelMap, MissingAndNullFieldsAreEmptyAndTheJsonKeepsItsKeyOrder)
{
  // name is null, email is absent and token is a number, and all three become empty strings.
  const UserModel user = UserModel::fromJson(QStringLiteral(R"({"id":"1","name":null,"token":5})"));
  EXPECT_EQ(user, (UserModel{QStringLiteral("1"), {}, {}, {}}));
  // toJson writes every field, even when empty, in the order id, name, email, token.
  EXPECT_EQ(user.toJson(), QStringLiteral(R"({"id":"1","name":"","email":"","token":""})"));
  // copyWith(std::nullopt) leaves the token as it was.
  EXPECT_EQ(user.copyWith(std::nullopt), user);
}

}  // namespace
