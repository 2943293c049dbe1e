// The page behind a share link, as a real browser shows it: headless Chromium, driven through
// its DevTools protocol, on loopback only.
#include "server_fixture.h"

#include "support/event_loop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebSocket>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Every wait in this file (startup, connection, each protocol answer and the polling for the
// page's audio) is bounded by this many milliseconds, so a browser that hangs fails the test
// instead of blocking it.
constexpr int browserWaitMs = 30000;

// One headless Chromium with a profile of its own, stopped with the object.
class HeadlessBrowser {
public:
  // Starts the process, reads its standard error until the DevTools address appears or the process
  // exits, then opens a WebSocket to that address; if either step fails, the socket never connects
  // and ready() stays false, which the test asserts on.
  explicit HeadlessBrowser(const QString& program)
  {
    // Nothing but the page: no updates, sync, metrics or other calls beyond loopback.
    process_.start(program, {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                             QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                             QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                             QStringLiteral("--disable-sync"), QStringLiteral("--disable-default-apps"),
                             QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                             QStringLiteral("--remote-debugging-address=127.0.0.1"),
                             QStringLiteral("--remote-debugging-port=0"),
                             QStringLiteral("--user-data-dir=") + profile_.path(), QStringLiteral("about:blank")});
    // Port 0 in the arguments lets the browser pick a free port, so the listening address is known
    // only once the browser prints it.
    QString address;
    // Output is gathered across polls because the "DevTools listening" line may arrive split over
    // several reads, and matching only the latest chunk could miss it.
    QByteArray said;
    runUntil(
        [&] {
          said += process_.readAllStandardError();
          address = QRegularExpression(QStringLiteral("DevTools listening on (ws://\\S+)"))
                        .match(QString::fromUtf8(said))
                        .captured(1);
          // Stops early when the process has exited, so a browser that cannot start does not cost
          // the full wait.
          return !address.isEmpty() || process_.state() == QProcess::NotRunning;
        },
        browserWaitMs);
    // With no address there is nothing to connect to; the socket stays unconnected and ready()
    // reports false.
    if (address.isEmpty())
      return;
    // Messages with an id are answers and are stored under that id for call() to collect; protocol
    // events carry no id and are dropped.
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
      const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
      if (message.contains(QStringLiteral("id")))
        answers_.insert(message.value(QStringLiteral("id")).toInt(), message);
    });
    socket_.open(QUrl(address));
    runUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, browserWaitMs);
  }
  // Closed through the protocol, so that the browser's helper processes end with it.
  ~HeadlessBrowser()
  {
    // Browser.close goes out only over a live connection; otherwise the wait and kill below end
    // the process.
    if (ready())
      call(QStringLiteral("Browser.close"));
    socket_.close();
    // Gives the browser 10 s to exit after the close, then kills it and waits up to 5 s more so
    // the process does not outlive the test.
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  bool ready() const { return socket_.state() == QAbstractSocket::ConnectedState; }

  // A protocol call and its result; empty when it fails or takes too long.
  QJsonObject call(const QString& method, const QJsonObject& params = {}, const QString& session = {})
  {
    // Ids start at 1 and rise with each call, so each stored answer belongs to one request.
    const int id = ++lastId_;
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!session.isEmpty())
      message.insert(QStringLiteral("sessionId"), session);
    socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    // Runs the event loop until this id's answer arrives or the wait ends; take() on a missing id
    // yields an empty object, so a failure or a timeout becomes an empty result.
    runUntil([&] { return answers_.contains(id); }, browserWaitMs);
    return answers_.take(id).value(QStringLiteral("result")).toObject();
  }

  // Opens an address in a new tab; the session to evaluate in.
  QString open(const QString& address)
  {
    // If createTarget fails the target is empty, the attach then has no sessionId in its result,
    // and open() returns an empty string, which the test checks.
    const QString target =
        call(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), address}}).value(QStringLiteral("targetId")).toString();
    // With flatten set, later commands for the tab go over this same socket tagged with the
    // returned session id, as call() does through its session argument.
    return call(QStringLiteral("Target.attachToTarget"), {{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}})
        .value(QStringLiteral("sessionId"))
        .toString();
  }

  QJsonValue evaluate(const QString& session, const QString& expression)
  {
    // returnByValue asks for the result as plain JSON; an expression that yields no value leaves
    // "value" undefined, which converts to 0, an empty string or false.
    return call(QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}}, session)
        .value(QStringLiteral("result"))
        .toObject()
        .value(QStringLiteral("value"));
  }

private:
  // Removed with the object, so each browser starts from an empty profile.
  QTemporaryDir profile_;
  QProcess process_;
  QWebSocket socket_;
  QHash<int, QJsonObject> answers_;
  int lastId_ = 0;
};

class SharePage : public ServerSuite {};

TEST_F(SharePage, ShowsTheCoverAndAPlayableSeekableSongInABrowser)
{
  // Searched for on PATH; the test is skipped rather than failed when it is absent.
  const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  if (program.isEmpty())
    GTEST_SKIP() << "chromium is not installed: the share page is not checked in a browser";

  const QString token = demoToken();
  // Only the first page of up to 100 songs is searched; the song must be on it or the assertion
  // below stops the test.
  const QJsonArray songs = http().get(QStringLiteral("/song/list?limit=100"), token).json().value(QStringLiteral("items")).toArray();
  const auto waltz = std::find_if(songs.begin(), songs.end(), [](const QJsonValue& song) {
    return song[QStringLiteral("song_name")].toString() == QStringLiteral("Lantern Waltz");
  });
  ASSERT_NE(waltz, songs.end());
  const QString id = (*waltz)[QStringLiteral("id")].toString();
  const QString link =
      http().send("POST", QStringLiteral("/song/%1/share").arg(id), {}, token).json().value(QStringLiteral("url")).toString();
  ASSERT_FALSE(link.isEmpty());

  HeadlessBrowser browser(program);
  ASSERT_TRUE(browser.ready()) << "Chromium did not start";
  const QString tab = browser.open(link);
  ASSERT_FALSE(tab.isEmpty());

  // The song is 30 s long; the browser learns that from the audio the page points at.
  double duration = 0;
  // The audio element knows its duration only after loading the media's metadata; until then
  // duration is NaN (or the element is missing) and "|| 0" turns it into 0, so polling continues.
  runUntil(
      [&] {
        duration = browser.evaluate(tab, QStringLiteral("document.querySelector('audio')?.duration || 0")).toDouble();
        return duration > 0;
      },
      browserWaitMs);
  EXPECT_NEAR(duration, 30.0, 0.5);
  EXPECT_EQ(browser.evaluate(tab, QStringLiteral("document.querySelector('h1')?.textContent")).toString(),
            QStringLiteral("Lantern Waltz"));
  // naturalWidth stays 0 until an image has been fetched and decoded, so a blocked or missing
  // cover gives 0.
  EXPECT_GT(browser.evaluate(tab, QStringLiteral("document.querySelector('img')?.naturalWidth || 0")).toInt(), 0)
      << "the cover loads under the page's content policy";
  // Unlike the other expressions this one has no optional chaining, so a page without audio throws
  // and the evaluation yields false; end(0) > 20 needs the seekable range to reach past two thirds
  // of the 30 s song.
  EXPECT_TRUE(browser.evaluate(tab, QStringLiteral("(() => { const a = document.querySelector('audio');"
                                                   " return a.seekable.length > 0 && a.seekable.end(0) > 20; })()"))
                  .toBool())
      << "the audio can be sought, so the server answers ranges";
}

}  // namespace
