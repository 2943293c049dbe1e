// The equaliser as heard. A file of steady tones, one after the other at every band centre and
// halfway (on the logarithmic axis) between each two, plays through the real libmpv player twice
// into the null sink of the private sound server, with the equaliser off and with a curve set and
// its automatic preamp; parec records the sink's monitor. Each tone's gain is the level heard with
// the curve against the level heard without it, printed beside the gain computed from the filters.
// Then a steady tone plays while the curve changes ten times, and the recording is searched for
// silence and for a seam (a jump of the tone's phase), beside a recording without changes.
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

// Plays the file to its end; calls during(elapsed) as it plays; gives what the sink played.
template <class During>
std::vector<float> heard(MpvAudioPlayer& player, const QString& file, const QString& folder, During during)
{
  bench::SinkRecording recording(folder + QStringLiteral("/heard.raw"));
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
  const std::vector<float> flat = heard(player, file, folder, [](auto) {});
  player.setEqualisation(EqualiserCurve::equalisation(settings));
  const std::vector<float> shaped = heard(player, file, folder, [](auto) {});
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

void measureChanges(MpvAudioPlayer& player, const QString& folder)
{
  std::vector<float> samples;
  appendTone(samples, 1000, 6, fileRate);
  const QString file = bench::writeMonoWav(samples, fileRate, folder + QStringLiteral("/tone.wav"));
  EqualiserSettings settings;
  settings.on = true;
  settings.filters = EqualiserSettings::bands({});
  player.setEqualisation(EqualiserCurve::equalisation(settings));

  const bench::ToneJoin steady = bench::measureTone(heard(player, file, folder, [](auto) {}), bench::sinkRate, 1000);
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
  const bench::ToneJoin changed = bench::measureTone(heard(player, file, folder, changing), bench::sinkRate, 1000);
  std::printf("%-22s %10s %20s %22s\n", "1 kHz tone, 6 s", "tone ms", "longest silence ms", "largest phase jump ms");
  std::printf("%-22s %10.1f %20.2f %22.3f\n", "no changes", steady.toneMs, steady.longestSilenceMs, steady.largestPhaseJumpMs);
  std::printf("%-22s %10.1f %20.2f %22.3f\n", "ten curve changes", changed.toneMs, changed.longestSilenceMs,
              changed.largestPhaseJumpMs);
  std::printf("changes made: %d\n", changes);
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  QTemporaryDir folder;
  MpvAudioPlayer player;
  measureCurve(player, folder.path());
  measureChanges(player, folder.path());
  return 0;
}
