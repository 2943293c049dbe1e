#pragma once

#include <memory>
#include <optional>

struct AVCodecContext;
struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

namespace orvane::server {

// A song's integrated loudness (EBU R128, LUFS) and its sample peak, measured by libavfilter's
// ebur128 filter over the decoded frames as they come.
class LoudnessMeter {
public:
  // Takes frames of the decoder's format; a meter that cannot be set up measures nothing.
  explicit LoudnessMeter(const AVCodecContext& decoder);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  void add(const AVFrame& frame);
  // Ends the measurement; the figures are known from here.
  void finish();

  // None for silence (nothing above the filter's gate) and when nothing could be measured.
  std::optional<double> integratedLufs() const { return integratedLufs_; }
  // 1.0 is full scale.
  std::optional<double> samplePeak() const { return samplePeak_; }

private:
  void drain();

  struct GraphFreer {
    void operator()(AVFilterGraph* graph) const;
  };
  std::unique_ptr<AVFilterGraph, GraphFreer> graph_;
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  std::optional<double> integratedLufs_;
  std::optional<double> samplePeak_;
};

}  // namespace orvane::server
