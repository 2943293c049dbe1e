// The program's own arguments; Qt's are left alone.
#include "core/command_line.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct Arguments {
  QStringList given;
  bool help;
  bool version;
  std::optional<QString> server;
  bool refused;
};

TEST(CommandLine, ReadsTheServerHelpAndVersion)
{
  const QString example = QStringLiteral("https://music.example.com");
  const Arguments cases[] = {
      {{}, false, false, std::nullopt, false},
      {{QStringLiteral("--server"), QStringLiteral("music.example.com/")}, false, false, example, false},
      {{QStringLiteral("--server=https://music.example.com")}, false, false, example, false},
      {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help")}, true, false, std::nullopt, false},
      {{QStringLiteral("--version")}, false, true, std::nullopt, false},
      {{QStringLiteral("--server")}, false, false, std::nullopt, true},
      {{QStringLiteral("--server"), QStringLiteral("ftp://x")}, false, false, std::nullopt, true},
  };
  for (const Arguments& c : cases) {
    SCOPED_TRACE(c.given.join(u' ').toStdString());
    const CommandLine line = CommandLine::parse(c.given);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.server, c.server);
    EXPECT_EQ(!line.error.isEmpty(), c.refused) << line.error.toStdString();
  }
}

}  // namespace
