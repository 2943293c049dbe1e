/*
 * Checks that JsonFilePreferences keeps text and text-list values in a JSON file that survives
 * reopening, and that it writes without leaving temporary files. It also checks that a damaged
 * file is set aside as ".damaged" with one diagnostic line, and that a failed write throws and
 * keeps no change. A final test kills a writer process at random moments; the file must still
 * parse each time.
 */
#include "core/platform/desktop/json_file_preferences.h"

#include "support/fakes/diagnostics_capture.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

TEST(JsonFilePreferences, ValuesSurviveARestartAndNoTemporaryFileStays)
{
  QTemporaryDir root;
  // The "prefs" folder does not exist before the first write.
  const QString path = root.filePath(QStringLiteral("prefs/preferences.json"));
  {
    JsonFilePreferences preferences(path);
    preferences.setString(QStringLiteral("cached-user"), QStringLiteral("{\"id\":\"1\"}"));
    preferences.setStringList(QStringLiteral("recent_songs_1"), {QStringLiteral("a"), QStringLiteral("b")});
    preferences.setString(QStringLiteral("gone"), QStringLiteral("x"));
    preferences.remove(QStringLiteral("gone"));
  }
  JsonFilePreferences reopened(path);
  EXPECT_EQ(reopened.getString(QStringLiteral("cached-user")), QStringLiteral("{\"id\":\"1\"}"));
  EXPECT_EQ(reopened.getStringList(QStringLiteral("recent_songs_1")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(reopened.getString(QStringLiteral("gone")), std::nullopt);
  // Reads are typed: a stored list is not returned as a text.
  EXPECT_EQ(reopened.getString(QStringLiteral("recent_songs_1")), std::nullopt) << "a list is not a text";
  // Only preferences.json remains in the folder, so no temporary sibling was left behind by the
  // writes.
  EXPECT_EQ(QDir(root.filePath(QStringLiteral("prefs"))).entryList(QDir::Files), QStringList{QStringLiteral("preferences.json")});
}

TEST(JsonFilePreferences, DamagedFileIsSetAsideNotOverwritten)
{
  QTemporaryDir root;
  const QString path = root.filePath(QStringLiteral("preferences.json"));
  QFile damaged(path);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("{\"cached-user\": tru");
  damaged.close();

  DiagnosticsCapture log;
  JsonFilePreferences preferences(path);
  EXPECT_EQ(preferences.getString(QStringLiteral("cached-user")), std::nullopt);
  // Writing after the damage leaves the set-aside copy's bytes exactly as they were.
  preferences.setString(QStringLiteral("device-id"), QStringLiteral("d1"));
  QFile kept(path + QStringLiteral(".damaged"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "{\"cached-user\": tru");
  EXPECT_EQ(log.lines.size(), 1);
}

TEST(JsonFilePreferences, FailedWriteThrowsAndChangesNothing)
{
  QTemporaryDir root;
  const QString blocker = root.filePath(QStringLiteral("file"));
  QFile(blocker).open(QIODevice::WriteOnly);
  // The parent path is a regular file, so the folder cannot be created and every write fails.
  JsonFilePreferences preferences(blocker + QStringLiteral("/preferences.json"));  // parent is a file
  EXPECT_THROW(preferences.setString(QStringLiteral("k"), QStringLiteral("v")), std::runtime_error);
  // After the failed write, the value is not held in memory either.
  EXPECT_EQ(preferences.getString(QStringLiteral("k")), std::nullopt);
}

TEST(JsonFilePreferences, AWriterKilledAtAnyMomentLeavesAFileThatReads)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("preferences.json"));
  // A fixed seed makes the kill delays the same on every run.
  QRandomGenerator random(20261216);
  int killedWhileWriting = 0;
  for (int round = 0; round < 25; ++round) {
    QProcess writer;
    // Runs the helper program named at build time, passing it the file path to write to.
    writer.start(QStringLiteral(ORVANE_PREFERENCES_WRITER), {path});
    ASSERT_TRUE(writer.waitForStarted());
    // Somewhere in the middle of its writes: they follow each other without pause.
    QThread::msleep(random.bounded(5, 40));
    writer.kill();
    writer.waitForFinished();
    killedWhileWriting += writer.exitStatus() == QProcess::CrashExit;
    // If the kill came before the first write finished, there is no file yet and the round checks
    // nothing.
    if (!QFile::exists(path))
      continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << "round " << round << ": " << error.errorString().toStdString();
    // Whatever moment the kill hit, the file must parse and still hold downloads_u1 as an array.
    ASSERT_TRUE(document.object().value(QStringLiteral("downloads_u1")).isArray());
  }
  // Every one of the 25 kills must hit a running writer; a writer that had already exited would
  // test nothing mid-write.
  EXPECT_EQ(killedWhileWriting, 25);
}

}  // namespace
