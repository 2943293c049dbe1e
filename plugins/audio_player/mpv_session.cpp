#include "mpv_session.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace orvane {

namespace {

// Set before initialisation; later changes go through properties.
constexpr std::pair<const char*, const char*> audioOnly[] = {
    {"config", "no"},                  // no mpv.conf of the user's
    {"load-scripts", "no"},            // nor their scripts
    {"osc", "no"},
    {"ytdl", "no"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"resume-playback", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"terminal", "no"},
    {"osd-level", "0"},
    {"vid", "no"},
    {"vo", "null"},
    {"audio-display", "no"},           // a cover inside an audio file is not a video track
    {"audio-client-name", "Orvane Music"},
    {"idle", "yes"},                   // stays alive with nothing to play
    {"keep-open", "yes"},              // the last song stays loaded at its end, so it can start again
    {"pause", "yes"},                  // an open loads; playing is asked for apart
    {"gapless-audio", "weak"},         // one output across songs of the same format, while a next one waits
    {"prefetch-playlist", "yes"},      // the next song opens before the current one ends
    {"hr-seek", "yes"},                // seeks land on the asked position, not the nearest key frame
    // The sound server's buffer: at its default of 100 ms libmpv's threads wake so often that
    // playing one song took about 3 % of a core in a measurement of libmpv alone; at 200 ms,
    // 1.3 %. Volume, levelling and speed changes are heard up to 100 ms later than at the
    // default; pause, seek and a new song cork or flush the stream.
    {"pulse-buffer", "200"},
};

}  // namespace

MpvSession::MpvSession(Wakeup wakeup, void* context) : mpv_(MpvLibrary::load())
{
#if defined(__GLIBC__)
  // libmpv reads and decodes each song on new threads, and glibc gives threads heaps of their own
  // (up to eight a core), each keeping what its songs freed: the process grew by about 4 MB a
  // song. Threads started from here on share two heaps.
  mallopt(M_ARENA_MAX, 2);
#endif
  // libmpv refuses to start unless numbers are read and written the C way.
  std::setlocale(LC_NUMERIC, "C");
  handle_ = mpv_.create();
  if (!handle_)
    throw std::runtime_error("The audio engine could not be started");
  for (const auto& [name, value] : audioOnly)
    mpv_.setOptionString(handle_, name, value);
  // The engine's own log, for a support request about playback: nothing is written unless asked.
  if (const char* log = std::getenv("ORVANE_MPV_LOG"); log && *log)
    mpv_.setOptionString(handle_, "log-file", log);
  if (mpv_.initialize(handle_) < 0) {
    mpv_.terminateDestroy(handle_);
    throw std::runtime_error("The audio engine could not be started");
  }
  mpv_.setWakeupCallback(handle_, wakeup, context);
  // libmpv calls it only when its queue was emptied since the last call: an event that came while
  // there was no callback yet (the start's idle event) would hold every later call back, unless it
  // is taken now.
  wakeup(context);
}

MpvSession::~MpvSession()
{
  mpv_.setWakeupCallback(handle_, nullptr, nullptr);
  mpv_.terminateDestroy(handle_);
}

void MpvSession::command(std::uint64_t tag, std::initializer_list<const char*> arguments)
{
  std::vector<const char*> list(arguments);
  list.push_back(nullptr);
  mpv_.commandAsync(handle_, tag, list.data());
}

int MpvSession::loadFile(std::uint64_t tag, const char* url, const char* flags, const char* options)
{
  const char* keys[] = {"name", "url", "flags", "options"};
  const char* texts[] = {"loadfile", url, flags, options};
  mpv_node values[4];
  for (int i = 0; i < 4; ++i) {
    values[i].format = MPV_FORMAT_STRING;
    values[i].u.string = const_cast<char*>(texts[i]);
  }
  mpv_node_list map{4, values, const_cast<char**>(keys)};
  mpv_node arguments;
  arguments.format = MPV_FORMAT_NODE_MAP;
  arguments.u.list = &map;
  return mpv_.commandNodeAsync(handle_, tag, &arguments);
}

void MpvSession::setFlag(const char* name, bool value)
{
  int flag = value ? 1 : 0;
  mpv_.setPropertyAsync(handle_, 0, name, MPV_FORMAT_FLAG, &flag);
}

void MpvSession::setNumber(const char* name, double value)
{
  mpv_.setPropertyAsync(handle_, 0, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvSession::setText(const char* name, const char* value)
{
  mpv_.setPropertyAsync(handle_, 0, name, MPV_FORMAT_STRING, &value);
}

void MpvSession::query(std::uint64_t tag, const char* name, mpv_format format)
{
  mpv_.getPropertyAsync(handle_, tag, name, format);
}

void MpvSession::observe(std::uint64_t tag, const char* name, mpv_format format)
{
  mpv_.observeProperty(handle_, tag, name, format);
}

const mpv_event& MpvSession::nextEvent() { return *mpv_.waitEvent(handle_, 0); }

}  // namespace orvane
