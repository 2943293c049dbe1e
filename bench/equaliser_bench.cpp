// The equaliser as heard. A file of steady tones, one after the other at every band centre and
// halfway (on the logarithmic axis) between each two, plays through the real libmpv player twice
// into the null sink of the private sound server, with the equaliser off and with a curve set and
// its automatic preamp; parec records the sink's monitor. Each tone's gain is the level heard with
// the curve against the level heard without it, printed beside the gain computed from the filters.
// Then a steady tone plays while the curve changes ten times, and the recording is searched for
// silence and for a seam (a jump of the tone's phase), beside a recording without changes.
// Last, how soon a change is heard: the tone's own band drops by 12 dB and comes back while it
// plays, and the player's position when each change is asked for is set against where in the
// recording the tone's level first moves and where it settles.
#include "mpv_audio_player.h"

#include "features/player/model/equaliser_curve.h"
#include "features/player/model/equaliser_settings.h"

#include "support/event_loop.h"
#include "support/mono_wav.h"
#include "support/pending.h"
#include "support/recorded_tone.h"
#include "support/sink_recording.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <tuple>

using namespace orvane;
using namespace std::chrono_literals;

namespace {

constexpr int fileRate = 48000;
constexpr float toneAmplitude = 0.9f;  // -0.9 dBFS: a boost without the preamp would clip
constexpr double leadSeconds = 0.3;    // a 1 kHz tone that marks where the recording starts
constexpr double stepSeconds = 0.7;
constexpr double windowStartSeconds = 0.25;  // into each step, past the filters' settling
constexpr double windowSeconds = 0.3;

const std::array<double, 10> curveGainsDb{0, 6, 3, 0, -4, -6, -2, 4, 9, 5};

std::vector<double> measuredFrequencies()
{
  std::vector<double> frequencies;
  const auto& centres = EqualiserSettings::bandCentresHz;
  for (size_t i = 0; i < centres.size(); ++i) {
    frequencies.push_back(centres[i]);
    if (i + 1 < centres.size())
      frequencies.push_back(std::sqrt(centres[i] * centres[i + 1]));
  }
  return frequencies;
}

void appendTone(std::vector<float>& samples, double hz, double seconds, int rate)
{
  const auto count = static_cast<size_t>(seconds * rate);
  for (size_t i = 0; i < count; ++i)
    samples.push_back(toneAmplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
}

// Plays the file to its end into the recording; calls during(elapsed) as it plays; gives what the
// sink played.
template <class During>
std::vector<float> heard(MpvAudioPlayer& player, const QString& file, bench::SinkRecording& recording, During during)
{
  auto opening = testing::start(player.open(QUrl::fromLocalFile(file), 0ms, {}));
  opening.finish();
  player.play();
  testing::runUntil([&] {
    during(player.position());
    return player.state().processing == ProcessingState::Completed;
  }, 60000);
  testing::runUntil([] { return false; }, 300);  // the last of it leaves the sink
  return recording.stop();
}

template <class During>
std::vector<float> heard(MpvAudioPlayer& player, const QString& file, During during)
{
  bench::SinkRecording recording;
  return heard(player, file, recording, during);
}

// Where the recording's sound begins, in samples.
size_t onset(const std::vector<float>& samples)
{
  const auto first = std::find_if(samples.begin(), samples.end(), [](float s) { return std::abs(s) > 0.05f; });
  return size_t(first - samples.begin());
}

// The RMS level of a whole number of the tone's periods inside the step's window.
double stepLevel(const std::vector<float>& samples, size_t start, size_t step, double hz)
{
  const double periods = std::floor(windowSeconds * hz);
  const auto begin = start + size_t((leadSeconds + double(step) * stepSeconds + windowStartSeconds) * bench::sinkRate);
  const auto count = size_t(periods / hz * bench::sinkRate);
  double sum = 0;
  for (size_t i = begin; i < std::min(begin + count, samples.size()); ++i)
    sum += double(samples[i]) * double(samples[i]);
  return std::sqrt(sum / double(count));
}

double peakOf(const std::vector<float>& samples)
{
  float peak = 0;
  for (const float sample : samples)
    peak = std::max(peak, std::abs(sample));
  return peak;
}

void measureCurve(MpvAudioPlayer& player, const QString& folder)
{
  const std::vector<double> frequencies = measuredFrequencies();
  std::vector<float> samples;
  appendTone(samples, 1000, leadSeconds, fileRate);
  for (const double hz : frequencies)
    appendTone(samples, hz, stepSeconds, fileRate);
  const QString file = bench::writeMonoWav(samples, fileRate, folder + QStringLiteral("/steps.wav"));

  EqualiserSettings settings;
  settings.on = true;
  settings.filters = EqualiserSettings::bands(curveGainsDb);
  const double preamp = EqualiserCurve::preampDb(settings);

  player.setEqualisation(std::nullopt);
  const std::vector<float> flat = heard(player, file, [](auto) {});
  player.setEqualisation(EqualiserCurve::equalisation(settings));
  const std::vector<float> shaped = heard(player, file, [](auto) {});
  const size_t flatStart = onset(flat);
  const size_t shapedStart = onset(shaped);

  std::printf("curve: bands %s dB, automatic preamp %.1f dB\n", "0 6 3 0 -4 -6 -2 4 9 5", preamp);
  std::printf("%10s %12s %12s %10s\n", "Hz", "computed dB", "measured dB", "apart dB");
  double worst = 0;
  for (size_t i = 0; i < frequencies.size(); ++i) {
    const double computed = preamp + EqualiserCurve::gainDb(settings.filters, frequencies[i]);
    const double measured =
        20 * std::log10(stepLevel(shaped, shapedStart, i, frequencies[i]) / stepLevel(flat, flatStart, i, frequencies[i]));
    worst = std::max(worst, std::abs(measured - computed));
    std::printf("%10.0f %12.2f %12.2f %10.2f\n", frequencies[i], computed, measured, measured - computed);
  }
  std::printf("largest distance: %.2f dB (goal: 0.5); loudest sample with the curve: %.3f (%.2f dBFS), without: %.3f\n",
              worst, peakOf(shaped), 20 * std::log10(peakOf(shaped)), peakOf(flat));
}

// A steady 1 kHz tone.
QString toneFile(double seconds, const QString& folder)
{
  std::vector<float> samples;
  appendTone(samples, 1000, seconds, fileRate);
  return bench::writeMonoWav(samples, fileRate, folder + QStringLiteral("/tone.wav"));
}

EqualiserSettings flatEqualiser()
{
  EqualiserSettings settings;
  settings.on = true;
  settings.filters = EqualiserSettings::bands({});
  return settings;
}

void measureChanges(MpvAudioPlayer& player, const QString& folder)
{
  const QString file = toneFile(6, folder);
  EqualiserSettings settings = flatEqualiser();
  player.setEqualisation(EqualiserCurve::equalisation(settings));

  const std::vector<float> steadyRecording = heard(player, file, [](auto) {});
  const bench::ToneJoin steady = bench::measureTone(steadyRecording, bench::sinkRate, 1000);
  int changes = 0;
  const auto changing = [&](std::chrono::milliseconds at) {
    // One change every 400 ms from the first second: bands and presets, the 1 kHz band too.
    if (changes >= 10 || at < 1000ms + changes * 400ms)
      return;
    const EqualiserPreset& preset = equaliserPresets()[size_t(changes) % equaliserPresets().size()];
    std::array<double, 10> gains = preset.gainsDb;
    gains[5] = changes % 2 ? -6 : 6;
    settings.filters = EqualiserSettings::bands(gains);
    player.setEqualisation(EqualiserCurve::equalisation(settings));
    ++changes;
  };
  const std::vector<float> changedRecording = heard(player, file, changing);
  const bench::ToneJoin changed = bench::measureTone(changedRecording, bench::sinkRate, 1000);
  // No curve takes the tone above its level with the automatic preamp: a louder sample is a filter
  // overshooting as it changes.
  std::printf("%-22s %10s %20s %22s %20s %10s %16s\n", "1 kHz tone, 6 s", "tone ms", "longest silence ms",
              "largest phase jump ms", "largest step ratio", "at ms", "loudest sample");
  for (const auto& [name, join, loudest] : {std::tuple{"no changes", steady, peakOf(steadyRecording)},
                                            std::tuple{"ten curve changes", changed, peakOf(changedRecording)}})
    std::printf("%-22s %10.1f %20.2f %22.3f %20.2f %10.1f %16.3f\n", name, join.toneMs, join.longestSilenceMs,
                join.largestPhaseJumpMs, join.largestStepRatio, join.largestStepAtMs, loudest);
  std::printf("changes made: %d\n", changes);
}

// The tone's level in 1 ms steps: the loudest sample of each period-long window.
std::vector<double> envelope(const std::vector<float>& samples, size_t from)
{
  constexpr size_t window = bench::sinkRate / 1000 + 1;
  std::vector<double> levels;
  for (size_t at = from; at + window < samples.size(); at += bench::sinkRate / 1000) {
    float peak = 0;
    for (size_t i = at; i < at + window; ++i)
      peak = std::max(peak, std::abs(samples[i]));
    levels.push_back(peak);
  }
  return levels;
}

double levelDb(double level, double against) { return 20 * std::log10(std::max(level, 1e-9) / against); }

void measureDelay(MpvAudioPlayer& player, const QString& folder)
{
  const QString file = toneFile(8, folder);
  EqualiserSettings settings = flatEqualiser();
  player.setEqualisation(EqualiserCurve::equalisation(settings));

  struct Change {
    std::chrono::milliseconds position;  // the player's, when it was asked for
    bench::SinkRecording::Clock::time_point at;
  };
  std::vector<Change> changes;
  const auto changing = [&](std::chrono::milliseconds position) {
    if (changes.size() >= 5 || position < 1000ms + int(changes.size()) * 1300ms)
      return;
    std::array<double, 10> gains{};
    gains[5] = changes.size() % 2 ? 0 : -12;
    settings.filters = EqualiserSettings::bands(gains);
    changes.push_back({player.position(), bench::SinkRecording::Clock::now()});
    player.setEqualisation(EqualiserCurve::equalisation(settings));
  };
  bench::SinkRecording recording;
  const std::vector<float> recorded = heard(player, file, recording, changing);
  const size_t start = onset(recorded);
  const std::vector<double> levels = envelope(recorded, start);
  const auto levelAt = [&](std::chrono::milliseconds at) {
    return levels[std::clamp<size_t>(size_t(std::max<long long>(at.count(), 0)), 0, levels.size() - 1)];
  };
  std::printf("%-8s %9s %26s %26s %18s\n", "change", "asked at", "heard after ms (clock)", "heard after ms (position)",
              "settled after ms");
  for (const Change& change : changes) {
    const double before = levelAt(change.position - 200ms);
    const double after = levelAt(change.position + 800ms);
    std::optional<std::chrono::milliseconds> heardAt;
    std::optional<std::chrono::milliseconds> settledAt;
    for (auto at = change.position - 100ms; at < change.position + 800ms && !settledAt; at += 1ms) {
      if (!heardAt && std::abs(levelDb(levelAt(at), before)) > 1)
        heardAt = at;
      if (heardAt && std::abs(levelDb(levelAt(at), after)) < 0.5)
        settledAt = at;
    }
    if (!heardAt || !settledAt) {
      std::printf("%-8s %9lld: no change found\n", after < before ? "-12 dB" : "0 dB",
                  static_cast<long long>(change.position.count()));
      continue;
    }
    // The piece of the recording holding the first changed sample arrived a little after the
    // sink played it: the clock's figure is at most that much late.
    const auto arrived = recording.arrivalOf(start + size_t(heardAt->count()) * bench::sinkRate / 1000);
    std::printf("%-8s %9lld %26lld %26lld %18lld\n", after < before ? "-12 dB" : "0 dB",
                static_cast<long long>(change.position.count()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(arrived - change.at).count()),
                static_cast<long long>((*heardAt - change.position).count()),
                static_cast<long long>((*settledAt - *heardAt).count()));
  }
  const bench::ToneJoin join = bench::measureTone(recorded, bench::sinkRate, 1000);
  std::printf("largest phase jump: %.3f ms, largest step ratio %.2f\n", join.largestPhaseJumpMs, join.largestStepRatio);
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  QTemporaryDir folder;
  MpvAudioPlayer player;
  measureCurve(player, folder.path());
  measureChanges(player, folder.path());
  measureDelay(player, folder.path());
  return 0;
}
