// The media controls over a private session bus: media keys drive the player.
#include "mpris_controls.h"

#include "support/event_loop.h"
#include "support/fakes/fake_audio_player.h"
#include "support/pending.h"
#include "support/qt_printers.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// A session bus of the test's own, ended with the test.
class PrivateBus {
public:
  // Starts the bus daemon with its address printed on standard output, then takes the first line
  // it prints as that address; if the daemon never starts or prints nothing, the address stays
  // empty and ready() fails the test in SetUp.
  PrivateBus()
  {
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (daemon_.waitForStarted(5000))
      runUntil([this] { return daemon_.canReadLine(); });
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus()
  {
    // Both named connections are dropped before the daemon is killed; the names must match the
    // ones SetUp passes to connect().
    QDBusConnection::disconnectFromBus(QStringLiteral("player-side"));
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop-side"));
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address_, name); }
  bool ready() const { return !address_.isEmpty(); }

private:
  QProcess daemon_;
  QString address_;
};

// The bus is declared first, so it is built before and destroyed after the player, the controls
// and the desktop's connection that use it.
struct MediaControls : ::testing::Test {
  PrivateBus bus;
  FakeAudioPlayer player;
  std::unique_ptr<MprisControls> controls;
  // A connection under an empty name is not connected; SetUp replaces it with the desktop-side
  // connection once the controls are published.
  QDBusConnection desktop{QString()};
  // The name given to publish() in SetUp, under the MPRIS prefix; the two must agree or every call
  // finds no service.
  const QString service = QStringLiteral("org.mpris.MediaPlayer2.orvane_test");

  void SetUp() override
  {
    ASSERT_TRUE(bus.ready());
    // The controls and the desktop use two separate connections, so each call crosses the bus as
    // it would from another client.
    controls = std::make_unique<MprisControls>(player, bus.connect(QStringLiteral("player-side")));
    ASSERT_TRUE(controls->publish(QStringLiteral("orvane_test")));
    desktop = bus.connect(QStringLiteral("desktop-side"));
  }
  void TearDown() override { controls.reset(); }

  // Calls the way a desktop does, without blocking this thread, which also serves the player.
  QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {})
  {
    QDBusMessage message = QDBusMessage::createMethodCall(service, MprisControls::objectPath, interface, method);
    message.setArguments(arguments);
    // The call is sent asynchronously and the event loop runs until the reply arrives; the checks
    // are EXPECTs, so an error reply is still returned, with no arguments.
    QDBusPendingCallWatcher watcher(desktop.asyncCall(message));
    EXPECT_TRUE(runUntil([&] { return watcher.isFinished(); }));
    EXPECT_FALSE(watcher.isError()) << watcher.error().message().toStdString();
    return watcher.reply();
  }
  void press(const QString& method) { call(QStringLiteral("org.mpris.MediaPlayer2.Player"), method); }
  QVariant property(const char* name)
  {
    const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {QStringLiteral("org.mpris.MediaPlayer2.Player"), QString::fromLatin1(name)});
    // Properties.Get answers with one variant wrapped in a QDBusVariant; on an empty reply,
    // value(0) gives an invalid QVariant, which compares unequal to every expected value.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }
};

TEST_F(MediaControls, TransportKeysReachTheApplicationNotThePlayer)
{
  // Each MPRIS method name paired with the AudioPlayer signal it must emit.
  const std::pair<QString, void (AudioPlayer::*)()> keys[] = {
      {QStringLiteral("Play"), &AudioPlayer::playRequested},   {QStringLiteral("Pause"), &AudioPlayer::pauseRequested},
      {QStringLiteral("PlayPause"), &AudioPlayer::playPauseRequested}, {QStringLiteral("Stop"), &AudioPlayer::stopRequested},
      {QStringLiteral("Next"), &AudioPlayer::nextRequested},   {QStringLiteral("Previous"), &AudioPlayer::previousRequested},
  };
  for (const auto& [method, signal] : keys) {
    // A new spy for each key, so the count covers only this key's press.
    QSignalSpy requests(&player, signal);
    press(method);
    EXPECT_EQ(requests.count(), 1) << qPrintable(method);
  }
  EXPECT_FALSE(player.state().playing) << "the application decides what a key does";
}

TEST_F(MediaControls, TheNowPlayingItemIsShown)
{
  // The metadata is id, title, artist and art address, in the order the assertions below read them
  // back.
  finished(player.open(QUrl(QStringLiteral("http://127.0.0.1:9/a.ogg")), {},
                       {QStringLiteral("s-1"), QStringLiteral("Night Tram"), QStringLiteral("Mira Vale"),
                        QUrl(QStringLiteral("http://127.0.0.1:9/a.png"))}));
  player.play();
  // The a{sv} map arrives as a QDBusArgument, which qdbus_cast turns into a QVariantMap; the
  // artist comes back as a list of strings.
  const QVariantMap metadata = qdbus_cast<QVariantMap>(property("Metadata"));
  EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Night Tram"));
  EXPECT_EQ(metadata.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Mira Vale")});
  EXPECT_EQ(metadata.value(QStringLiteral("mpris:artUrl")).toString(), QStringLiteral("http://127.0.0.1:9/a.png"));
  EXPECT_EQ(property("PlaybackStatus").toString(), QStringLiteral("Playing"));
}

}  // namespace
