/*
 * Makes a tune from a seed and encodes float samples as Ogg Vorbis. synthesizeTune draws the key,
 * the tempo and every melody note from one generator seeded by the caller, so the same seed, rate
 * and length give the same samples. It adds a bass line under the melody and fades both ends.
 * encodeOggVorbis runs the libvorbis pipeline in order: headers flushed onto their own pages,
 * samples fed in chunks with ready packets paged out after each, then end of input and a last
 * flush, every page appended to one byte array.
 */
#include "audio_synth.h"

#include <vorbis/vorbisenc.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace orvane::server {

std::vector<float> synthesizeTune(quint32 seed, int sampleRate, double seconds)
{
  QRandomGenerator random(seed);
  // A major pentatonic scale over two octaves: whatever the seed picks sounds tuneful.
  const double scale[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
  // The root is 196 Hz raised by 0 to 6 semitones; bounded(7) = 2 gives 196·2^(2/12) ≈ 220 Hz.
  const double root = 196.0 * std::pow(2.0, random.bounded(7) / 12.0);
  // Each note lasts 0.25, 0.30 or 0.35 s.
  const double beat = 0.25 + random.bounded(3) * 0.05;

  std::vector<float> samples(static_cast<size_t>(seconds * sampleRate), 0.0f);
  // At 22050 Hz and 0.25 s a note is 5512 samples; the inner loop's bound cuts the last note at
  // the end of the buffer.
  const auto noteSamples = static_cast<size_t>(beat * sampleRate);
  for (size_t start = 0; start < samples.size(); start += noteSamples) {
    const double semitone = scale[random.bounded(10)];
    const double frequency = root * std::pow(2.0, semitone / 12.0);
    // The bass is an octave below the root and moves every four notes through degrees 0, 2, 4 and
    // 7: notes 0–3 use scale[0], notes 4–7 use scale[1], and so on.
    const double bass = root / 2.0 * std::pow(2.0, scale[(start / noteSamples / 4) % 4] / 12.0);
    for (size_t i = 0; i < noteSamples && start + i < samples.size(); ++i) {
      const double t = static_cast<double>(i) / sampleRate;
      // The note decays to e^-4 ≈ 0.018 by its end, and min(1, 200t) ramps it in over the first 5
      // ms.
      const double envelope = std::exp(-4.0 * t / beat) * std::min(1.0, t * 200.0);
      const double phase = 2.0 * std::numbers::pi * frequency * t;
      const double tone = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
      // The bass phase uses the absolute sample time, so it runs on unbroken across note
      // boundaries.
      const double low = 0.25 * std::sin(2.0 * std::numbers::pi * bass * (static_cast<double>(start + i) / sampleRate));
      samples[start + i] = static_cast<float>(0.35 * envelope * tone + low * 0.5);
    }
  }
  // A gentle fade at both ends.
  const size_t fade = std::min(samples.size() / 4, static_cast<size_t>(sampleRate));
  for (size_t i = 0; i < fade; ++i) {
    const float gain = static_cast<float>(i) / static_cast<float>(fade);
    samples[i] *= gain;
    samples[samples.size() - 1 - i] *= gain;
  }
  return samples;
}

QByteArray encodeOggVorbis(const std::vector<float>& samples, int sampleRate, const QString& title, const QString& artist)
{
  vorbis_info info;
  vorbis_info_init(&info);
  // This sets mono output at VBR quality 0.1. On refusal only info exists yet, so it alone is
  // cleared before throwing.
  if (vorbis_encode_init_vbr(&info, 1, sampleRate, 0.1f) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("The Vorbis encoder refused the settings");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "TITLE", title.toUtf8().constData());
  vorbis_comment_add_tag(&comment, "ARTIST", artist.toUtf8().constData());

  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // The stream serial is random, masked to a non-negative int.
  ogg_stream_init(&stream, static_cast<int>(QRandomGenerator::global()->generate() & 0x7fffffff));

  QByteArray out;
  ogg_page page;
  auto writePage = [&out](const ogg_page& p) {
    out.append(reinterpret_cast<const char*>(p.header), p.header_len);
    out.append(reinterpret_cast<const char*>(p.body), p.body_len);
  };

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // Flushing puts the three headers on their own pages, so the first audio packet starts a fresh
  // page.
  while (ogg_stream_flush(&stream, &page) != 0)
    writePage(page);

  // Takes every block the encoder has ready, analyses it and moves its packets into the stream;
  // pageout yields only full pages, so partial ones wait.
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0)
          writePage(page);
      }
    }
  };

  constexpr size_t chunk = 4096;
  for (size_t offset = 0; offset < samples.size(); offset += chunk) {
    const size_t count = std::min(chunk, samples.size() - offset);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
    // Only channel 0 is filled, matching the one channel set up above.
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer[0]);
    vorbis_analysis_wrote(&dsp, static_cast<int>(count));
    drain();
  }
  // A count of zero marks the end of input, letting the last blocks and the end-of-stream packet
  // come out of drain.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  // This final flush writes the partly filled last page.
  while (ogg_stream_flush(&stream, &page) != 0)
    writePage(page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace orvane::server
