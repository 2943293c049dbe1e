/*
 * Measures loudness by pushing decoded frames through an abuffer, ebur128 and abuffersink filter
 * graph and reading the figures from the metadata of each frame that comes out. The constructor
 * builds the graph, add pushes one frame and drains, and finish flushes, drains and frees the
 * graph. If the graph could not be built, graph_ stays null, so add and finish do nothing and both
 * figures stay empty.
 */
#include "loudness_meter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

#include <cstdlib>
#include <string>

namespace orvane::server {

namespace {

// ebur128 reports -70 LUFS, its absolute gate, when nothing was loud enough to count.
constexpr double silenceLufs = -70.0;

// A value with no leading number makes strtod return 0, not none.
std::optional<double> numberIn(const AVDictionary* metadata, const char* key)
{
  const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
  if (!entry)
    return std::nullopt;
  return std::strtod(entry->value, nullptr);
}

}  // namespace

void LoudnessMeter::GraphFreer::operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }

LoudnessMeter::LoudnessMeter(const AVCodecContext& decoder) : graph_(avfilter_graph_alloc())
{
  // A file may name only its number of channels (a WAV without a channel mask); the filter needs
  // a layout, and the usual one for that number measures the same.
  AVChannelLayout channels{};
  if (decoder.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&channels, decoder.ch_layout.nb_channels);
  else
    av_channel_layout_copy(&channels, &decoder.ch_layout);
  char layout[128] = {};
  av_channel_layout_describe(&channels, layout, sizeof layout);
  av_channel_layout_uninit(&channels);
  // The source must match the frames add will push exactly; a time base of one sample makes
  // timestamps sample counts. For example, 44100 Hz s16 stereo gives
  // sample_rate=44100:sample_fmt=s16:channel_layout=stereo:time_base=1/44100.
  const std::string source = "sample_rate=" + std::to_string(decoder.sample_rate) +
                             ":sample_fmt=" + av_get_sample_fmt_name(decoder.sample_fmt) + ":channel_layout=" + layout +
                             ":time_base=1/" + std::to_string(decoder.sample_rate);
  AVFilterContext* meter = nullptr;
  const bool made =
      graph_ &&
      avfilter_graph_create_filter(&source_, avfilter_get_by_name("abuffer"), "in", source.c_str(), nullptr,
                                   graph_.get()) >= 0 &&
      avfilter_graph_create_filter(&meter, avfilter_get_by_name("ebur128"), "meter", "peak=sample:metadata=1", nullptr,
                                   graph_.get()) >= 0 &&
      avfilter_graph_create_filter(&sink_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph_.get()) >= 0 &&
      avfilter_link(source_, 0, meter, 0) >= 0 && avfilter_link(meter, 0, sink_, 0) >= 0 &&
      avfilter_graph_config(graph_.get(), nullptr) >= 0;
  // The partly built filters are freed with the graph; a null graph_ is what add and finish check.
  if (!made) {
    graph_.reset();
    source_ = sink_ = nullptr;
  }
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const AVFrame& frame)
{
  if (!graph_)
    return;
  // KEEP_REF leaves the caller's frame untouched, so probeAudio can still unref it afterwards.
  if (av_buffersrc_add_frame_flags(source_, const_cast<AVFrame*>(&frame), AV_BUFFERSRC_FLAG_KEEP_REF) >= 0)
    drain();
}

void LoudnessMeter::finish()
{
  if (!graph_)
    return;
  // A null frame ends the stream, so the filter emits its last frames, which carry the final
  // figures.
  av_buffersrc_add_frame_flags(source_, nullptr, 0);
  drain();
  // Freed here, so any later add or finish call returns at once.
  graph_.reset();
  // A result at -70 or below means no block passed the gate, so the song counts as silent and gets
  // none.
  if (integratedLufs_ && *integratedLufs_ <= silenceLufs)
    integratedLufs_.reset();
}

void LoudnessMeter::drain()
{
  // Every frame out carries the figures so far; the last one has the song's.
  AVFrame* out = av_frame_alloc();
  while (av_buffersink_get_frame(sink_, out) >= 0) {
    if (const auto lufs = numberIn(out->metadata, "lavfi.r128.I"))
      integratedLufs_ = lufs;
    if (const auto peak = numberIn(out->metadata, "lavfi.r128.sample_peak"))
      samplePeak_ = peak;
    av_frame_unref(out);
  }
  av_frame_free(&out);
}

}  // namespace orvane::server
