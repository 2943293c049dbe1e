#include "audio_probe.h"

#include "loudness_meter.h"
#include "waveform.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <cmath>
#include <memory>

namespace orvane::server {

namespace {

const QString notAudio = QStringLiteral("The file is not audio the server can play.");
constexpr int highestSampleRate = 192000;

// The demuxers and decoders of the formats taken below; FFmpeg opens nothing else, so a file
// cannot reach the parsers of the hundreds of formats nobody uploads songs in. "mov" is the
// MP4/M4A demuxer.
constexpr const char* containers = "mp3,ogg,flac,mov,aac,wav";
constexpr const char* codecs = "mp3,mp3float,vorbis,opus,flac,aac,aac_fixed,alac,"
                               "pcm_u8,pcm_s16le,pcm_s24le,pcm_s32le,pcm_f32le,pcm_f64le";

QString durationText(qint64 ms)
{
  return ms % 60'000 == 0 ? QStringLiteral("%1 minutes").arg(ms / 60'000) : QStringLiteral("%1 seconds").arg(ms / 1000);
}

// The FFmpeg objects of one probe, released in every outcome.
struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
  void operator()(SwrContext* context) const { swr_free(&context); }
};

// The stored file's extension by container and codec: it decides the content type players get,
// so only formats they stream and seek are let through.
QString extensionFor(const AVFormatContext& format, AVCodecID codec)
{
  const QString container = QString::fromLatin1(format.iformat->name);
  if (container == u"mp3" && codec == AV_CODEC_ID_MP3)
    return QStringLiteral("mp3");
  if (container == u"ogg" && codec == AV_CODEC_ID_VORBIS)
    return QStringLiteral("ogg");
  if (container == u"ogg" && codec == AV_CODEC_ID_OPUS)
    return QStringLiteral("opus");
  if (container == u"flac" && codec == AV_CODEC_ID_FLAC)
    return QStringLiteral("flac");
  if (container.split(u',').contains(QStringLiteral("m4a")) && (codec == AV_CODEC_ID_AAC || codec == AV_CODEC_ID_ALAC))
    return QStringLiteral("m4a");
  if (container == u"aac" && codec == AV_CODEC_ID_AAC)
    return QStringLiteral("aac");
  if (container == u"wav")
    return QStringLiteral("wav");
  throw MediaRefused(QStringLiteral("This audio format is not supported. Use MP3, Ogg Vorbis, Opus, FLAC, AAC/M4A or WAV."));
}

// Loudness is gathered per 10 ms block while decoding, so a long song never sits in memory whole.
class LoudnessBlocks {
public:
  explicit LoudnessBlocks(int sampleRate) : blockSize_(std::max(1, sampleRate / 100)) {}

  void add(const float* samples, int count)
  {
    for (int i = 0; i < count; ++i) {
      sum_ += static_cast<double>(samples[i]) * samples[i];
      if (++filled_ == blockSize_)
        close();
    }
    total_ += count;
  }
  void finish()
  {
    if (filled_ > 0)
      close();
  }
  qint64 samples() const { return total_; }
  const std::vector<float>& rms() const { return blocks_; }

private:
  void close()
  {
    blocks_.push_back(static_cast<float>(std::sqrt(sum_ / filled_)));
    sum_ = 0;
    filled_ = 0;
  }
  int blockSize_;
  int filled_ = 0;
  double sum_ = 0;
  qint64 total_ = 0;
  std::vector<float> blocks_;
};

// A tag of the file or of its audio stream (Ogg keeps them on the stream), at most 200 characters.
QString tagOf(const AVFormatContext& format, const AVStream& stream, std::initializer_list<const char*> keys)
{
  for (AVDictionary* dictionary : {format.metadata, stream.metadata}) {
    for (const char* key : keys) {
      if (const AVDictionaryEntry* entry = av_dict_get(dictionary, key, nullptr, 0); entry && entry->value) {
        const QString value = QString::fromUtf8(entry->value).simplified().left(200);
        if (!value.isEmpty())
          return value;
      }
    }
  }
  return {};
}

// "3", "3/12": the leading number, when it is a plausible one.
int leadingNumber(const QString& text, int largest)
{
  qsizetype end = 0;
  while (end < text.size() && end < 9 && text[end].isDigit())
    ++end;
  const int number = text.left(end).toInt();
  return number > 0 && number <= largest ? number : 0;
}

FileTags tagsOf(const AVFormatContext& format, const AVStream& stream)
{
  FileTags tags;
  tags.album = tagOf(format, stream, {"album"});
  tags.albumArtist = tagOf(format, stream, {"album_artist", "albumartist", "album artist"});
  tags.track = leadingNumber(tagOf(format, stream, {"track", "tracknumber"}), 9999);
  tags.disc = leadingNumber(tagOf(format, stream, {"disc", "discnumber"}), 999);
  tags.year = leadingNumber(tagOf(format, stream, {"date", "year", "originaldate"}), 9999);
  tags.genre = tagOf(format, stream, {"genre"});
  return tags;
}

using OpenedFormat = std::unique_ptr<AVFormatContext, FormatCloser>;

// The file opened with only the accepted containers and codecs, its stream information read.
OpenedFormat openAudio(const QString& path)
{
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* opened = nullptr;
  AVDictionary* formatOptions = nullptr;
  av_dict_set(&formatOptions, "format_whitelist", containers, 0);
  av_dict_set(&formatOptions, "codec_whitelist", codecs, 0);
  av_dict_set(&formatOptions, "protocol_whitelist", "file", 0);
  const int openResult = avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, &formatOptions);
  av_dict_free(&formatOptions);
  if (openResult < 0)
    throw MediaRefused(notAudio);
  OpenedFormat format(opened);
  if (avformat_find_stream_info(format.get(), nullptr) < 0)
    throw MediaRefused(notAudio);
  return format;
}

}  // namespace

TaggedAudio probeTags(const QString& path)
{
  const OpenedFormat format = openAudio(path);
  const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (streamIndex < 0)
    throw MediaRefused(notAudio);
  TaggedAudio tagged;
  tagged.tags = tagsOf(*format, *format->streams[streamIndex]);
  tagged.durationMs = format->duration > 0 ? format->duration / (AV_TIME_BASE / 1000) : 0;
  return tagged;
}

ProbedAudio probeAudio(const QString& path, qint64 maxDurationMs, int waveformBins)
{
  const OpenedFormat format = openAudio(path);
  const AVCodec* decoder = nullptr;
  const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (streamIndex < 0 || !decoder)
    throw MediaRefused(notAudio);
  const AVStream* stream = format->streams[streamIndex];

  ProbedAudio probed;
  probed.extension = extensionFor(*format, stream->codecpar->codec_id);
  probed.tags = tagsOf(*format, *stream);

  std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
  AVDictionary* codecOptions = nullptr;
  av_dict_set(&codecOptions, "codec_whitelist", codecs, 0);
  const bool codecOpened = codec && avcodec_parameters_to_context(codec.get(), stream->codecpar) >= 0 &&
                           avcodec_open2(codec.get(), decoder, &codecOptions) >= 0;
  av_dict_free(&codecOptions);
  if (!codecOpened || codec->sample_rate <= 0)
    throw MediaRefused(notAudio);
  // Decoding costs by the sample: a rate past any studio's would let a short file take the
  // checking workers for minutes.
  if (codec->sample_rate > highestSampleRate)
    throw MediaRefused(QStringLiteral("The file's sample rate is above %1 kHz, more than this server takes.").arg(highestSampleRate / 1000));

  // Every frame is mixed down to mono floats at its own rate; only its loudness is kept.
  SwrContext* resampler = nullptr;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  if (swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLT, codec->sample_rate, &codec->ch_layout,
                          codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
      swr_init(resampler) < 0) {
    swr_free(&resampler);
    throw MediaRefused(notAudio);
  }
  std::unique_ptr<SwrContext, ResamplerFreer> mixer(resampler);
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  LoudnessBlocks loudness(codec->sample_rate);
  LoudnessMeter meter(*codec);
  std::vector<float> mixed;

  const auto drainFrames = [&] {
    while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
      mixed.resize(static_cast<size_t>(frame->nb_samples) + 256);
      auto* out = reinterpret_cast<uint8_t*>(mixed.data());
      const int count = swr_convert(mixer.get(), &out, static_cast<int>(mixed.size()),
                                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
      if (count > 0)
        loudness.add(mixed.data(), count);
      meter.add(*frame);
      av_frame_unref(frame.get());
    }
  };
  // A few hundred bytes of constant FLAC blocks can stand for hours of sound: the decoded length
  // is what is bounded, not the file's size.
  const qint64 maxSamples = maxDurationMs * codec->sample_rate / 1000;
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == streamIndex && avcodec_send_packet(codec.get(), packet.get()) >= 0)
      drainFrames();
    av_packet_unref(packet.get());
    if (loudness.samples() > maxSamples)
      throw MediaRefused(QStringLiteral("The song is too long: this server takes songs of up to %1.").arg(durationText(maxDurationMs)));
  }
  avcodec_send_packet(codec.get(), nullptr);
  drainFrames();
  loudness.finish();
  meter.finish();

  probed.durationMs = loudness.samples() * 1000 / codec->sample_rate;
  if (probed.durationMs <= 0)
    throw MediaRefused(notAudio);
  // A file cut short still decodes up to the cut; its header gives it away when it names a
  // longer length than the samples there are. A length guessed from the bit rate proves nothing.
  const bool lengthFromHeader = format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
  const qint64 declaredMs = lengthFromHeader && format->duration > 0 ? format->duration / (AV_TIME_BASE / 1000) : 0;
  if (declaredMs > 0 && probed.durationMs < declaredMs * 9 / 10)
    throw MediaRefused(QStringLiteral("The audio file is incomplete: it ends before its stated length."));
  probed.waveform = waveformOf(loudness.rms(), waveformBins);
  probed.loudnessLufs = meter.integratedLufs();
  probed.samplePeak = meter.samplePeak();
  return probed;
}

}  // namespace orvane::server
