/*
 * Checks that the server address comes from the PRODUCTION_URL line of loaded environment text
 * when that line has a non-blank value, and from the build-time default otherwise. Each case loads
 * its text, or nothing, and then compares both productionUrl and absoluteUrl against the expected
 * address.
 */
#include "core/constants/dot_env.h"
#include "core/constants/server_constats.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct EnvCase {
  const char* name;
  const char* envText;  // nullptr: never loaded
  QString expected;     // empty: the build-time default
};

class ServerAddress : public ::testing::TestWithParam<EnvCase> {
protected:
  // DotEnv keeps its loaded values between tests, so each case resets it; otherwise a later case
  // could see an earlier case's URL.
  void TearDown() override { DotEnv::reset(); }
};

TEST_P(ServerAddress, ComesFromTheEnvironmentFileOrTheBuildDefault)
{
  const EnvCase& c = GetParam();
  if (c.envText)
    DotEnv::loadFromText(QString::fromUtf8(c.envText));
  const QString expected = c.expected.isEmpty() ? QStringLiteral(ORVANE_DEFAULT_SERVER_URL) : c.expected;
  EXPECT_EQ(ServerConstats::productionUrl(), expected);
  EXPECT_EQ(ServerConstats::absoluteUrl(QStringLiteral("/auth/login")), expected + QStringLiteral("/auth/login"));
}

// Blank values, whitespace-only values and unrelated keys all fall back to the default. Values are
// trimmed and unquoted, comment and empty lines are skipped, and when a key repeats, the last line
// wins.
INSTANTIATE_TEST_SUITE_P(
    Files, ServerAddress,
    ::testing::Values(EnvCase{"NotLoaded", nullptr, {}},
                      EnvCase{"EmptyFile", "", {}},
                      EnvCase{"BlanksOnly", "PRODUCTION_URL=   \n", {}},
                      EnvCase{"OtherKeysOnly", "OTHER=1\n", {}},
                      EnvCase{"Trimmed", "PRODUCTION_URL=  http://127.0.0.1:8080  \n",
                              QStringLiteral("http://127.0.0.1:8080")},
                      EnvCase{"CommentsBlankLinesAndQuotes",
                              "# local server\n\nPRODUCTION_URL=\"http://[::1]:9000\"\n",
                              QStringLiteral("http://[::1]:9000")},
                      EnvCase{"LaterLineWins", "PRODUCTION_URL=http://a\nPRODUCTION_URL=http://b\n",
                              QStringLiteral("http://b")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
