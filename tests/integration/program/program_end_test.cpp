// The program as a desktop session ends it: a signal asks it to end, and it ends as through "Quit"
// in the tray menu — exit code 0, the single-copy lock released, and the other devices told at once
// that this one left.
#include "support/event_loop.h"
#include "support/qt_printers.h"
#include "support/scripted_http_peer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace orvane::testing;

namespace {

const QString token = QStringLiteral("token-of-the-signed-in-user");

void writeJson(const QString& path, const QJsonObject& object)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(object).toJson());
}

// The real program in a home of its own, signed in to the scripted peer as a user who signed in on
// an earlier run (a desktop without a keyring keeps the login in a file), its device channel open.
class RunningProgram : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("data/orvane-music"));
    writeJson(QDir(data).filePath(QStringLiteral("preferences.json")),
              {{QStringLiteral("home-server"), peer.baseUrl()}, {QStringLiteral("server-address"), peer.baseUrl()}});
    writeJson(QDir(data).filePath(QStringLiteral("login.json")), {{QStringLiteral("x-auth-token"), token}});
    lockFile = QDir(data).filePath(QStringLiteral("orvane-music.lock"));
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    peer.script(ScriptedReply::json(200, R"({"id":"u1","name":"Ada","email":"ada@example.com"})").to(QStringLiteral("/auth")));
    peer.channel.accepting = true;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No session bus, and none started on demand for a display: no keyring, so the login file is
    // read, and no bus daemon outlives the test.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(ORVANE_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(runUntil([this] { return peer.channel.openCount() == 1; })) << "the device channel never opened";
    ASSERT_TRUE(QFile::exists(lockFile));
  }

  void TearDown() override
  {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
  }

  bool ended() { return runUntil([this] { return program.state() == QProcess::NotRunning; }); }

  QTemporaryDir home;
  ScriptedHttpPeer peer;
  QProcess program;
  QString lockFile;
};

class EndingSignal : public RunningProgram, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignal, EndsAsQuitDoes)
{
  ::kill(static_cast<pid_t>(program.processId()), GetParam());

  ASSERT_TRUE(ended());
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(lockFile));
  ASSERT_TRUE(runUntil([this] { return !peer.channel.ends.isEmpty(); }));
  EXPECT_EQ(peer.channel.ends, (QList<std::optional<QWebSocketProtocol::CloseCode>>{QWebSocketProtocol::CloseCodeNormal}));
}

INSTANTIATE_TEST_SUITE_P(Program, EndingSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// What the test above tells apart: a program that is killed leaves its lock and no goodbye.
TEST_F(RunningProgram, AKilledProgramLeavesWithoutAGoodbye)
{
  program.kill();

  ASSERT_TRUE(ended());
  EXPECT_TRUE(QFile::exists(lockFile));
  ASSERT_TRUE(runUntil([this] { return !peer.channel.ends.isEmpty(); }));
  EXPECT_EQ(peer.channel.ends, (QList<std::optional<QWebSocketProtocol::CloseCode>>{std::nullopt}));
}

}  // namespace
