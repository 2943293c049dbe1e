// This device's sound output with the real player and two null sinks of the test run's private
// sound server, the second loaded by the test: the sound goes to the chosen sink and nowhere else,
// plays on from where it was, and when the chosen sink goes the system default takes over, with
// a message.
#include "mpv_audio_player.h"

#include "features/player/viewmodel/playback_error.h"
#include "features/player/viewmodel/sound_output.h"

#include "support/account_fixture.h"
#include "support/encoded_audio.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

const QString defaultSink = QStringLiteral("null");  // with_sound_server.sh's
const QString chosenSink = QStringLiteral("orvane_chosen");

// pactl's answer on the private sound server; none when it failed.
std::optional<QString> askSoundServer(const QStringList& arguments)
{
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), arguments);
  if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}

// What reaches a sink, recorded from its monitor as 32-bit floats. parec hands over what it
// recorded in pieces, some time after it starts: a listener counts what it has received.
class SinkListener {
public:
  explicit SinkListener(const QString& sink)
  {
    QObject::connect(&parec_, &QProcess::readyReadStandardOutput, [this] { received_ += parec_.readAllStandardOutput(); });
    parec_.start(QStringLiteral("parec"), {QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                                           QStringLiteral("--format=float32le"), QStringLiteral("--channels=1"),
                                           QStringLiteral("--rate=44100"), QStringLiteral("--raw"),
                                           QStringLiteral("--latency-msec=20")});
  }
  ~SinkListener()
  {
    parec_.terminate();
    parec_.waitForFinished(5000);
  }
  bool heardFor(std::chrono::milliseconds stretch) const { return received_.size() / 4 >= 44100 * stretch.count() / 1000; }
  // The loudest sample received.
  float loudest() const
  {
    float peak = 0;
    for (qsizetype at = 0; at + 4 <= received_.size(); at += 4) {
      float sample = 0;
      std::memcpy(&sample, received_.constData() + at, sizeof sample);
      peak = std::max(peak, std::abs(sample));
    }
    return peak;
  }

private:
  QProcess parec_;
  QByteArray received_;
};

constexpr float silence = 1e-4F;
constexpr auto listenFor = 1000ms;
constexpr int listenWaitMs = 8000;
constexpr float toneHeard = 0.01F;  // the tone's samples reach about 0.125

struct SoundOutputOnSinks : AccountFixture {
  std::shared_ptr<MpvAudioPlayer> realPlayer = std::make_shared<MpvAudioPlayer>();
  QTemporaryDir folder;
  std::unique_ptr<state::Consumer> shell;
  QStringList messages;

  void SetUp() override
  {
    AccountFixture::SetUp();
    audioPlayer = realPlayer;
    startApp();
    shell = std::make_unique<state::Consumer>(*container);
    shell->watch(soundOutputProvider, [] {});
    shell->listen(playbackErrorProvider, [this](const auto&, const std::optional<PlaybackError>& next) {
      if (next)
        messages << next->message;
    });
  }
  void TearDown() override
  {
    shell.reset();
    AccountFixture::TearDown();
  }
  QString pulseName(const QString& sink) const { return QStringLiteral("pulse/") + sink; }
  bool offers(const QString& sink) const
  {
    return std::ranges::any_of(realPlayer->outputs(), [&](const AudioOutput& output) { return output.name == pulseName(sink); });
  }
  QString offered() const
  {
    QStringList names;
    for (const AudioOutput& output : realPlayer->outputs())
      names << output.name + QStringLiteral(" (") + output.description + u')';
    return names.join(QStringLiteral(", "));
  }
};

TEST_F(SoundOutputOnSinks, TheChosenSinkGetsTheSoundAndItsLossFallsBackToTheDefault)
{
  const std::optional<QString> module = askSoundServer(
      {QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + chosenSink,
       QStringLiteral("sink_properties=device.description=Chosen")});
  ASSERT_TRUE(module) << "pactl could not add a sink";
  bool unloaded = false;
  const auto unload = qScopeGuard([&] {
    if (!unloaded)
      askSoundServer({QStringLiteral("unload-module"), *module});
  });

  realPlayer->startEngine();
  ASSERT_TRUE(runUntil([&] { return offers(defaultSink) && offers(chosenSink); })) << offered().toStdString();
  const QString tone = encodedTone(folder.path(), QStringLiteral("tone.wav"), {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}, 60);
  ASSERT_FALSE(tone.isEmpty());
  finished(realPlayer->open(QUrl::fromLocalFile(tone), 0ms, {QStringLiteral("t"), QStringLiteral("Tone"), {}, {}}));
  realPlayer->play();
  ASSERT_TRUE(runUntil([&] { return realPlayer->state().sounds() && realPlayer->position() > 500ms; }));

  // Played on from where it was: libmpv starts the new output where the sound had got to, which is
  // up to its buffer behind the position reported.
  const auto switchedAt = realPlayer->position();
  auto lowest = switchedAt;
  const QObject watching;
  QObject::connect(realPlayer.get(), &AudioPlayer::positionChanged, &watching,
                   [&] { lowest = std::min(lowest, realPlayer->position()); });
  container->readHolder(soundOutputProvider)->choose(pulseName(chosenSink));
  ASSERT_TRUE(runUntil([&] { return realPlayer->position() > switchedAt + 1000ms; }));
  EXPECT_GE(lowest, switchedAt - 300ms);

  {
    const SinkListener onDefault(defaultSink);
    const SinkListener onChosen(chosenSink);
    ASSERT_TRUE(runUntil([&] { return onDefault.heardFor(listenFor) && onChosen.heardFor(listenFor); }, listenWaitMs));
    EXPECT_GT(onChosen.loudest(), toneHeard);
    EXPECT_LT(onDefault.loudest(), silence) << "nothing of it reaches the other sink";
  }
  EXPECT_TRUE(messages.isEmpty());

  ASSERT_TRUE(askSoundServer({QStringLiteral("unload-module"), *module}));
  unloaded = true;
  ASSERT_TRUE(runUntil([&] { return messages.contains(SoundOutput::fellBack); })) << offered().toStdString();
  const auto lostAt = realPlayer->position();
  ASSERT_TRUE(runUntil([&] { return realPlayer->state().sounds() && realPlayer->position() > lostAt + 500ms; }));
  const SinkListener onDefault(defaultSink);
  ASSERT_TRUE(runUntil([&] { return onDefault.heardFor(listenFor); }, listenWaitMs));
  EXPECT_GT(onDefault.loudest(), toneHeard) << "the default sink plays it now";
  EXPECT_EQ(container->read(soundOutputProvider).chosen, pulseName(chosenSink)) << "kept for when it returns";
  EXPECT_EQ(messages, QStringList{SoundOutput::fellBack});
}

// Kept from a run when the output was there: the engine starts with it, and it is gone.
TEST_F(SoundOutputOnSinks, AChoiceGoneBeforeTheEngineStartsPlaysOnTheDefault)
{
  container->readHolder(soundOutputProvider)->choose(pulseName(QStringLiteral("orvane_unplugged")));
  const QString tone = encodedTone(folder.path(), QStringLiteral("tone.wav"), {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}, 60);
  ASSERT_FALSE(tone.isEmpty());
  finished(realPlayer->open(QUrl::fromLocalFile(tone), 0ms, {QStringLiteral("t"), QStringLiteral("Tone"), {}, {}}));
  realPlayer->play();
  ASSERT_TRUE(runUntil([&] { return realPlayer->state().sounds() && realPlayer->position() > 500ms; }));
  EXPECT_EQ(messages, QStringList{SoundOutput::fellBack});
}

}  // namespace
