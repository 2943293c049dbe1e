#include "mpv_audio_player.h"

#include "mpv_node.h"
#include "output_list.h"

#include <QMetaObject>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>

#include <cmath>
#include <stdexcept>

namespace orvane {

namespace {

const QString streamBrokeOff = QStringLiteral("The audio stopped arriving before its end");

// libmpv ends audio that goes on into the next while the output still holds up to half a second of
// it; an end further than this from the audio's length may be a break.
constexpr std::chrono::milliseconds endTolerance{2000};

// At the real end of a stream the last packet decoded lies within its last frame and the tags
// after it; a stream that broke off stops well before its size.
constexpr std::int64_t endSlackBytes = 64 * 1024;

// How often playback is looked at once its stream has been read to an end in doubt, and how near
// that end it must stand.
constexpr std::chrono::milliseconds endWatchInterval{500};
constexpr std::chrono::milliseconds endWatchSlack{500};
// A filter's gain reaches the playing filters in steps no larger than this, one a tick: a larger
// jump makes the filter ring, heard as a click. libmpv filters ahead in bursts, and steps sent
// closer together than this tick land in one burst as one jump; 12 dB takes 200 ms.
constexpr double largestGainStepDb = 1.5;
constexpr std::chrono::milliseconds soundRampTick{25};

// Tags of the observed properties.
enum Observed : std::uint64_t { Pause = 1, EndReached, CacheWait, CacheIdle, TimePos, Duration, OutputOpen, OutputList };

double seconds(std::chrono::milliseconds time) { return static_cast<double>(time.count()) / 1000.0; }

std::chrono::milliseconds fromSeconds(double value)
{
  return std::chrono::milliseconds(std::llround(value * 1000.0));
}

QString errorText(const MpvSession& session, int error)
{
  if (error == MPV_ERROR_AO_INIT_FAILED)
    return MpvAudioPlayer::noOutputDevice;
  return QStringLiteral("The audio cannot be played (%1)").arg(QString::fromUtf8(session.errorText(error)));
}

QByteArray libmpvDevice(const QString& output) { return output.isEmpty() ? QByteArray("auto") : output.toUtf8(); }

// libmpv's volume scale is cubic; the service's is linear, as a gain.
double libmpvVolume(double volume) { return 100.0 * std::cbrt(std::clamp(volume, 0.0, 1.0)); }

// Per-file options of a "loadfile" command. The filter list goes length-quoted ("%N%"): its own
// '=' and ',' would otherwise end the option.
QByteArray fileOptions(const SoundChain& chain, std::optional<std::chrono::milliseconds> startAt = std::nullopt)
{
  const QByteArray filters = chain.filterList();
  QByteArray options = "af=%" + QByteArray::number(filters.size()) + '%' + filters;
  // Not at 0: libmpv would seek there, which costs a stream a second request, and what it had
  // read when that request is refused.
  if (startAt && *startAt > std::chrono::milliseconds(0))
    options += ",start=" + QByteArray::number(seconds(*startAt), 'f', 3);
  return options;
}

// The playlist entry that a "loadfile" command made.
std::optional<std::int64_t> entryOf(const mpv_node& result)
{
  const mpv_node* entry = nodeValue(result, "playlist_entry_id");
  if (!entry || entry->format != MPV_FORMAT_INT64)
    return std::nullopt;
  return entry->u.int64;
}

// What a song left in the heaps of libmpv's threads (see MpvSession), once the next one has taken
// over.
void handBackFreedMemory()
{
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// What libmpv is told to open: it takes file names in UTF-8 on every system (Windows included,
// where the local 8-bit encoding would mangle any name outside its code page).
QByteArray mpvAddress(const QUrl& source)
{
  return source.isLocalFile() ? source.toLocalFile().toUtf8() : source.toEncoded();
}

// Loads libmpv, and hands the outcome (a failure's reason, or none) to report on its own thread.
class EngineLoader final : public QThread {
public:
  explicit EngineLoader(std::function<void(std::optional<std::string>)> report) : report_(std::move(report)) {}

protected:
  void run() override
  {
    std::optional<std::string> failure;
    try {
      MpvLibrary::load();
    } catch (const std::exception& error) {
      failure = error.what();
    }
    report_(failure);
  }

private:
  std::function<void(std::optional<std::string>)> report_;
};

}  // namespace

MpvAudioPlayer::MpvAudioPlayer(QObject* parent) : AudioPlayer(parent)
{
  endWatch_.setInterval(endWatchInterval);
  connect(&endWatch_, &QTimer::timeout, this, &MpvAudioPlayer::watchEnd);
  soundRamp_.setInterval(soundRampTick);
  soundRamp_.setSingleShot(true);
  connect(&soundRamp_, &QTimer::timeout, this, [this] {
    // Audio being opened was sent with the chain as wanted; it is applied once it has loaded.
    if (session_ && holding_ && opening_.number == 0)
      applySound();
  });
}

MpvAudioPlayer::~MpvAudioPlayer()
{
  // A library being loaded cannot be stopped; its report back goes with this object.
  if (engineLoader_)
    engineLoader_->wait();
  // libmpv ends first, so that none of its threads wakes this object while it goes.
  session_.reset();
}

void MpvAudioPlayer::startEngine()
{
  if (engineStart_ != EngineStart::notBegun)
    return;
  engineStart_ = EngineStart::loading;
  // Loading is most of the cost (the library's dependencies and their relocations); the session
  // itself is made on this object's thread, as libmpv wants its locale set there first.
  engineLoader_ = std::make_unique<EngineLoader>([this](std::optional<std::string> failure) {
    QMetaObject::invokeMethod(this, [this, failure] { onEngineLoaded(failure); }, Qt::QueuedConnection);
  });
  engineLoader_->start();
}

void MpvAudioPlayer::onEngineLoaded(std::optional<std::string> failure)
{
  engineLoader_->wait();
  try {
    if (failure)
      throw std::runtime_error(*failure);
    session_ = std::make_unique<MpvSession>(&MpvAudioPlayer::wakeUp, this);
    session_->observe(Pause, "pause", MPV_FORMAT_FLAG);
    session_->observe(EndReached, "eof-reached", MPV_FORMAT_FLAG);
    session_->observe(CacheWait, "paused-for-cache", MPV_FORMAT_FLAG);
    session_->observe(CacheIdle, "demuxer-cache-idle", MPV_FORMAT_FLAG);
    session_->observe(TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    session_->observe(Duration, "duration", MPV_FORMAT_DOUBLE);
    session_->observe(OutputOpen, "current-ao", MPV_FORMAT_STRING);
    session_->observe(OutputList, "audio-device-list", MPV_FORMAT_NODE);
    // Asked for before there was an engine to tell.
    if (!output_.isEmpty())
      session_->setText("audio-device", libmpvDevice(output_).constData());
    if (volume_ != 1.0)
      session_->setNumber("volume", libmpvVolume(volume_));
    if (speed_ != 1.0)
      session_->setNumber("speed", speed_);
  } catch (const std::exception& error) {
    session_.reset();
    // The loader's own words (a library path, an error number) go to the log, not to the user.
    qWarning("The audio engine could not be started: %s", error.what());
    engineFailure_ = QStringLiteral("The audio engine (libmpv) is missing or could not be started.");
  }
  engineStart_ = EngineStart::done;
  Q_EMIT engineStarted();
  for (std::coroutine_handle<> waiting : std::exchange(waitingForEngine_, {}))
    waiting.resume();
}

void MpvAudioPlayer::wakeUp(void* self)
{
  // Called on one of libmpv's threads, often many times in a row: one pass on this object's
  // thread takes every waiting event.
  auto* player = static_cast<MpvAudioPlayer*>(self);
  if (!player->wakeupPosted_.exchange(true))
    QMetaObject::invokeMethod(player, &MpvAudioPlayer::takeEvents, Qt::QueuedConnection);
}

void MpvAudioPlayer::takeEvents()
{
  wakeupPosted_ = false;
  const PlayerState stateBefore = state();
  const auto positionBefore = position_;
  const auto durationBefore = duration_;
  for (;;) {
    const mpv_event& event = session_->nextEvent();
    if (event.event_id == MPV_EVENT_NONE)
      break;
    onEvent(event);
  }
  if (state() != stateBefore)
    Q_EMIT stateChanged();
  if (position_ != positionBefore)
    Q_EMIT positionChanged();
  if (duration_ != durationBefore)
    Q_EMIT durationChanged();
  settle();
}

void MpvAudioPlayer::onEvent(const mpv_event& event)
{
  switch (event.event_id) {
  case MPV_EVENT_PROPERTY_CHANGE:
    onPropertyChange(event.reply_userdata, *static_cast<const mpv_event_property*>(event.data));
    break;
  case MPV_EVENT_COMMAND_REPLY:
  case MPV_EVENT_SET_PROPERTY_REPLY:
  case MPV_EVENT_GET_PROPERTY_REPLY: onCommandReply(event.reply_userdata, event); break;
  case MPV_EVENT_START_FILE:
    playingEntry_ = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
    if (queued_.contains(playingEntry_) && holding_ && opening_.number == 0)
      crossInto(queued_.take(playingEntry_));
    break;
  case MPV_EVENT_FILE_LOADED:
    if (opening_.entry != 0 && playingEntry_ == opening_.entry)
      opening_.loaded = true;
    else if (crossing_ && holding_ && opening_.number == 0) {
      checkCrossedAudio();
      askLength();
    }
    // A reader that stopped before its audio was the one reported on (read ahead, or before the
    // open learnt its entry) reports no change later.
    if (engine_.readerIdle && holdingStream_ && reportsAreCurrent())
      checkReadEnd();
    break;
  case MPV_EVENT_PLAYBACK_RESTART:
    if (seeksUnanswered_ == 0)
      seekLanding_ = false;
    // The audio crossed into now plays on the output it kept. If nothing follows it, its end
    // waits until it has been heard (see queueNext); switched before this, libmpv would have
    // reopened the output for it, a gap in the join.
    if (std::exchange(crossing_, false) && !next_)
      setGapless(false);
    break;
  case MPV_EVENT_END_FILE: onEndOfFile(*static_cast<const mpv_event_end_file*>(event.data)); break;
  default: break;
  }
}

void MpvAudioPlayer::onPropertyChange(std::uint64_t tag, const mpv_event_property& property)
{
  const bool known = property.format != MPV_FORMAT_NONE;
  const auto flag = [&] { return known && *static_cast<const int*>(property.data) != 0; };
  const auto number = [&] { return *static_cast<const double*>(property.data); };
  switch (tag) {
  case Pause: engine_.paused = flag(); break;
  case EndReached: {
    // The end of the audio an open replaces says nothing about the new audio.
    if (!reportsAreCurrent())
      break;
    endCheck_ = 0;  // an end being checked was left, or is reported anew
    if (flag() && opening_.number == 0 && endedShort()) {
      confirmEnd();
      break;
    }
    const bool leftTheEnd = engine_.ended && !flag();
    engine_.ended = flag();
    if (leftTheEnd && holding_ && opening_.number == 0)
      queueNext();
    break;
  }
  case CacheWait: engine_.waitingForData = flag(); break;
  case CacheIdle:
    // The reader stops at the end of the stream (or with its buffer full).
    engine_.readerIdle = flag();
    if (engine_.readerIdle && holdingStream_ && reportsAreCurrent())
      checkReadEnd();
    break;
  case OutputOpen: engine_.outputOpen = known && **static_cast<char* const*>(property.data) != '\0'; break;
  case OutputList:
    if (QList<AudioOutput> offered = property.format == MPV_FORMAT_NODE
                                         ? offeredOutputs(*static_cast<const mpv_node*>(property.data))
                                         : QList<AudioOutput>();
        offered != outputs_) {
      outputs_ = std::move(offered);
      Q_EMIT outputsChanged();
    }
    break;
  case TimePos:
    // Until a seek is done, reports still tell where playback was before it.
    if (known && !seekLanding_ && reportsAreCurrent())
      position_ = std::max(fromSeconds(number()), std::chrono::milliseconds(0));
    break;
  case Duration:
    // The length stays with the audio held: libmpv may withdraw it just before it reports the end,
    // which is judged against it.
    if (reportsAreCurrent() && known && number() > 0)
      duration_ = fromSeconds(number());
    break;
  default: break;
  }
}

void MpvAudioPlayer::onEndOfFile(const mpv_event_end_file& end)
{
  if (end.reason == MPV_END_FILE_REASON_EOF) {
    // Going on into the next entry, which would play in place of the rest of this audio.
    if (holding_ && opening_.number == 0 && end.playlist_entry_id == playingEntry_ && endedShort())
      breakOff(MPV_ERROR_GENERIC, streamBrokeOff);
    return;
  }
  if (end.reason != MPV_END_FILE_REASON_ERROR)
    return;
  if (opening_.entry != 0 && end.playlist_entry_id == opening_.entry) {
    opening_.failure = errorText(*session_, end.error);
    holding_ = false;
    return;
  }
  if (holding_ && end.playlist_entry_id == playingEntry_)
    breakOff(end.error, errorText(*session_, end.error));
}

bool MpvAudioPlayer::endedShort() const
{
  // A file on this computer cannot break off, and where libmpv only estimates its length (an MP3
  // without a length in its head) an end well before that length is its real one.
  return holdingStream_ && duration_ && position_ < *duration_ - endTolerance;
}

void MpvAudioPlayer::checkReadEnd()
{
  const quint64 audio = heldAudio_;
  // Its own length, asked with it: the one reported may not have arrived yet for new audio.
  auto length = std::make_shared<std::optional<double>>();
  session_->query(expectReply([length](const mpv_event& reply) { *length = doubleReply(reply); }), "duration",
                  MPV_FORMAT_DOUBLE);
  const std::uint64_t tag = expectReply([this, audio, length](const mpv_event& reply) {
    const mpv_node* cache = nodeReply(reply);
    if (!cache || !*length || !holding_ || heldAudio_ != audio || endInDoubt_)
      return;
    const mpv_node* atEnd = nodeValue(*cache, "eof");
    const mpv_node* readTo = nodeValue(*cache, "cache-end");
    if (!atEnd || atEnd->format != MPV_FORMAT_FLAG || !atEnd->u.flag || !readTo || readTo->format != MPV_FORMAT_DOUBLE)
      return;
    if (fromSeconds(readTo->u.double_) >= fromSeconds(**length) - endTolerance)
      return;
    // Either the stream broke off there or libmpv's length was an estimate. Only the end held
    // (confirmEnd) tells the two apart, so this once the next song follows after a gap. An open
    // still loading takes the hint out when it is done.
    endInDoubt_ = true;
    readTo_ = fromSeconds(readTo->u.double_);
    stillAt_.reset();
    endWatch_.start();
    if (opening_.number == 0 && next_)
      queueNext();
  });
  session_->query(tag, "demuxer-cache-state", MPV_FORMAT_NODE);
}

void MpvAudioPlayer::watchEnd()
{
  if (!holding_ || !endInDoubt_ || opening_.number != 0 || engine_.ended) {
    endWatch_.stop();
    return;
  }
  if (engine_.paused || endCheck_ != 0)
    return;
  // Playback that has used up what was read and stands still: libmpv may wait there for ever for
  // its output to drain (seen with a PulseAudio output after an underrun), never reporting the end.
  const bool stands = stillAt_ == position_ && position_ >= readTo_ - endWatchSlack;
  stillAt_ = position_;
  if (stands) {
    endWatch_.stop();
    confirmEnd();
  }
}

void MpvAudioPlayer::confirmEnd()
{
  const quint64 audio = heldAudio_;
  const std::uint64_t check = ++lastTag_;
  endCheck_ = check;
  // Both asked at once: libmpv answers in order, so the position is known when the size comes.
  auto decodedTo = std::make_shared<std::optional<std::int64_t>>();
  session_->query(expectReply([decodedTo](const mpv_event& reply) { *decodedTo = integerReply(reply); }),
                  "stream-pos", MPV_FORMAT_INT64);
  const std::uint64_t tag = expectReply([this, audio, check, decodedTo](const mpv_event& reply) {
    if (endCheck_ != check || !holding_ || opening_.number != 0 || heldAudio_ != audio)
      return;
    endCheck_ = 0;
    const std::optional<std::int64_t> size = integerReply(reply);
    // Without a size (a server that sends none) only the length can tell.
    if (!size || !*decodedTo || *size - **decodedTo > endSlackBytes)
      breakOff(MPV_ERROR_GENERIC, streamBrokeOff);
    else
      engine_.ended = true;
  });
  session_->query(tag, "file-size", MPV_FORMAT_INT64);
}

void MpvAudioPlayer::askLength()
{
  // libmpv reports a length only when it differs from the one before: audio as long as the one it
  // went on from (a song repeated) would be left showing none.
  const quint64 audio = heldAudio_;
  const std::uint64_t tag = expectReply([this, audio](const mpv_event& reply) {
    const std::optional<double> length = doubleReply(reply);
    if (!length || *length <= 0 || duration_ || !holding_ || opening_.number != 0 || heldAudio_ != audio)
      return;
    duration_ = fromSeconds(*length);
  });
  session_->query(tag, "duration", MPV_FORMAT_DOUBLE);
}

void MpvAudioPlayer::checkCrossedAudio()
{
  // A stream that broke off while it was opened ahead leaves libmpv without its size, and with a
  // length guessed from what came, which it would play as if it were all.
  const quint64 audio = heldAudio_;
  const std::uint64_t tag = expectReply([this, audio](const mpv_event& reply) {
    if (reply.error >= 0 || !holding_ || opening_.number != 0 || heldAudio_ != audio)
      return;
    duration_.reset();
    breakOff(MPV_ERROR_GENERIC, streamBrokeOff);
  });
  session_->query(tag, "file-size", MPV_FORMAT_INT64);
}

void MpvAudioPlayer::breakOff(int code, const QString& reason)
{
  holding_ = false;
  engine_.ended = false;
  crossing_ = false;
  session_->setFlag("pause", true);
  session_->command(0, {"stop"});
  Q_EMIT errorOccurred(code, reason);
}

void MpvAudioPlayer::onCommandReply(std::uint64_t tag, const mpv_event& event)
{
  if (const auto step = replies_.take(tag))
    step(event);
}

std::uint64_t MpvAudioPlayer::expectReply(std::function<void(const mpv_event&)> step)
{
  replies_.insert(++lastTag_, std::move(step));
  return lastTag_;
}

QCoro::Task<std::optional<std::chrono::milliseconds>> MpvAudioPlayer::open(QUrl source,
                                                                            std::chrono::milliseconds startAt,
                                                                            NowPlayingItem item)
{
  const quint64 mine = ++openCount_;
  ++heldAudio_;
  settle();  // an older open still waiting learns that it was overtaken
  const PlayerState stateBefore = state();
  opening_ = Opening{};
  opening_.number = mine;
  holding_ = true;
  engine_.paused = true;  // asked for below; libmpv reports only a change
  holdingStream_ = !source.isLocalFile();
  endInDoubt_ = false;
  endWatch_.stop();
  endCheck_ = 0;
  // Nor has the new audio ended: the end of the audio it replaces would otherwise keep the hint
  // out of libmpv's playlist until libmpv reports leaving that end, which may come after the
  // open's reply, when nothing queues the hint any more.
  engine_.ended = false;
  crossing_ = false;
  position_ = startAt;
  duration_.reset();
  nowPlaying_ = std::move(item);
  Q_EMIT nowPlayingChanged();
  if (state() != stateBefore)
    Q_EMIT stateChanged();
  Q_EMIT positionChanged();
  Q_EMIT durationChanged();

  if (engineStart_ != EngineStart::done) {
    startEngine();
    struct UntilEngineStarted {
      MpvAudioPlayer& player;
      bool await_ready() const noexcept { return player.engineStart_ == EngineStart::done; }
      void await_suspend(std::coroutine_handle<> handle) const { player.waitingForEngine_.push_back(handle); }
      void await_resume() const noexcept {}
    };
    const UntilEngineStarted started{*this};
    co_await started;
    if (mine != openCount_)
      throw LoadInterrupted();
  }
  if (!session_) {
    opening_ = {};
    holding_ = false;
    Q_EMIT stateChanged();
    throw std::runtime_error(engineFailure_.toStdString());
  }

  const QByteArray address = mpvAddress(source);
  const QByteArray options = fileOptions(wantedChain(), startAt);
  session_->setFlag("pause", true);
  const std::uint64_t tag = expectReply([this, mine](const mpv_event& reply) {
    if (opening_.number != mine)
      return;
    if (reply.error < 0) {
      opening_.failure = errorText(*session_, reply.error);
      return;
    }
    const auto* result = static_cast<const mpv_event_command*>(reply.data);
    opening_.entry = entryOf(result->result).value_or(0);
    // The replaced playlist took the hint along; libmpv may reorder commands sent without
    // waiting, so it goes back behind the new audio only now.
    queued_.clear();
    queueNext();
  });
  appliedChain_ = wantedChain();
  if (const int refused = session_->loadFile(tag, address.constData(), "replace", options.constData()); refused < 0) {
    replies_.remove(tag);
    opening_.failure = errorText(*session_, refused);
  }

  while (!openReady()) {
    if (mine != openCount_)
      throw LoadInterrupted();
    if (opening_.failure) {
      const QString reason = *opening_.failure;
      opening_ = {};
      throw std::runtime_error(reason.toStdString());
    }
    struct UntilSettled {
      MpvAudioPlayer& player;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<> handle) const noexcept { player.waitingOpen_ = handle; }
      void await_resume() const noexcept {}
    };
    co_await UntilSettled{*this};
  }
  if (mine != openCount_)
    throw LoadInterrupted();
  opening_ = {};
  if (endInDoubt_ && next_)
    queueNext();
  applySound();  // a change asked for while it loaded
  handBackFreedMemory();  // the song before is gone now
  Q_EMIT stateChanged();
  co_return duration_;
}

bool MpvAudioPlayer::reportsAreCurrent() const
{
  return holding_ && (opening_.number == 0 || (opening_.entry != 0 && playingEntry_ == opening_.entry));
}

bool MpvAudioPlayer::openReady() const
{
  // Loaded, and the sound output open: a machine without one fails only when the output is
  // tried, after the file itself loaded.
  return opening_.loaded && engine_.outputOpen && !opening_.failure;
}

void MpvAudioPlayer::settle()
{
  if (auto waiting = std::exchange(waitingOpen_, {}))
    waiting.resume();
}

void MpvAudioPlayer::setGain(double decibels)
{
  gainDb_ = decibels;
  // Audio being opened keeps the gain it was sent with until it has loaded.
  if (holding_ && opening_.number == 0)
    applySound();
}

void MpvAudioPlayer::setEqualisation(std::optional<Equalisation> equalisation)
{
  if (equalisation == equalisation_)
    return;
  const std::optional<Equalisation> before = std::exchange(equalisation_, std::move(equalisation));
  if (!session_ || !holding_)
    return;
  if (opening_.number == 0)
    applySound();
  // The hint waiting in libmpv's playlist keeps the equaliser it was given: its filters take the
  // new values by command once it plays. Queued again, libmpv would open its audio anew at every
  // step of a slider's drag. Filters of other kinds need it queued again.
  if (next_ && !SoundChain{next_->gainDb, equalisation_}.commandsFrom(SoundChain{next_->gainDb, before}))
    queueNext();
}

SoundChain MpvAudioPlayer::wantedChain() const { return {gainDb_, equalisation_}; }

void MpvAudioPlayer::applySound()
{
  const SoundChain wanted = wantedChain();
  if (wanted == appliedChain_)
    return;
  const SoundChain next = appliedChain_ ? appliedChain_->stepToward(wanted, largestGainStepDb) : wanted;
  const auto commands = appliedChain_ ? next.commandsFrom(*appliedChain_) : std::nullopt;
  if (commands) {
    if (!queued_.isEmpty())
      writtenWhileQueued_ = std::max(writtenWhileQueued_, SoundWritten::commands);
    appliedChain_ = next;
    sendFilterCommands(*commands);
    if (next != wanted)
      soundRamp_.start();
    return;
  }
  if (!queued_.isEmpty())
    writtenWhileQueued_ = SoundWritten::list;
  appliedChain_ = wanted;
  soundRamp_.stop();
  // A chain of other steps replaces the audio's per-file setting for the rest of it.
  session_->setText("af", wanted.filterList().constData());
}

// The filters take the new values as they play: no gap, no restart of the chain. libmpv answers
// with an error when any filter of a step ignores the command, though the one it is meant for
// took it.
void MpvAudioPlayer::sendFilterCommands(const QList<FilterCommand>& commands)
{
  for (const FilterCommand& change : commands)
    session_->command(0, {"af-command", change.label.constData(), change.command.constData(), change.argument.constData()});
}

void MpvAudioPlayer::setNext(std::optional<NextAudio> next)
{
  if (next == next_)
    return;
  next_ = std::move(next);
  // Before the engine is there, the open that waits for it queues the hint.
  if (holding_ && session_)
    queueNext();
}

void MpvAudioPlayer::queueNext()
{
  session_->command(0, {"playlist-clear"});  // all but the current entry
  // Audio held at its end would go on into an entry added now; it goes behind it once playback
  // leaves the end (a seek back, a restart).
  if (!next_ || engine_.ended || endInDoubt_) {
    // Gapless, libmpv reports the end as soon as the output has the last of the audio, which it
    // plays for a few hundred milliseconds more (its buffer and the sound server's); the song
    // opened then would cut that off. Without an entry to go on into, the end waits until it has
    // been heard. Right after a cross that waits for the new audio to start (see
    // MPV_EVENT_PLAYBACK_RESTART).
    if (!crossing_)
      setGapless(false);
    return;
  }
  setGapless(true);
  const NextAudio next = *next_;
  const SoundChain chain{next.gainDb, equalisation_};
  const QByteArray address = mpvAddress(next.source);
  const std::uint64_t tag = expectReply([this, next, chain](const mpv_event& reply) {
    if (reply.error < 0 || next_ != next)
      return;
    const auto* result = static_cast<const mpv_event_command*>(reply.data);
    if (const auto entry = entryOf(result->result))
      queued_.insert(*entry, {next, chain});
  });
  const QByteArray options = fileOptions(chain);
  writtenWhileQueued_ = SoundWritten::nothing;
  // A hint that libmpv refuses is no loss: the song opens in full when its turn comes.
  if (session_->loadFile(tag, address.constData(), "append", options.constData()) < 0)
    replies_.remove(tag);
}

void MpvAudioPlayer::setGapless(bool on)
{
  // Written only when it changes: libmpv re-reads the output's setting on every write, and one
  // that came while it drained the output at a stream's broken end kept the end from ever being
  // reported.
  if (on == gapless_)
    return;
  gapless_ = on;
  session_->setText("gapless-audio", on ? "weak" : "no");
}

void MpvAudioPlayer::crossInto(const QueuedAudio& queued)
{
  const NextAudio& next = queued.next;
  // The hint is spent; the player core sends the one for the song after.
  next_.reset();
  queued_.clear();
  nowPlaying_ = next.item;
  ++heldAudio_;
  holdingStream_ = !next.source.isLocalFile();
  endInDoubt_ = false;
  endWatch_.stop();
  endCheck_ = 0;
  gainDb_ = next.gainDb;
  // Its filters were made with the chain it was queued with, and the equaliser may have changed
  // since. Commands sent while it waited may have reached them instead, if libmpv had begun it
  // before its start was reported: its values are then given again. A list may have replaced
  // them: it is then written anew.
  switch (std::exchange(writtenWhileQueued_, SoundWritten::nothing)) {
  case SoundWritten::nothing: appliedChain_ = queued.chain; break;
  case SoundWritten::commands:
    appliedChain_ = queued.chain;
    sendFilterCommands(queued.chain.commands());
    break;
  case SoundWritten::list: appliedChain_.reset(); break;
  }
  applySound();
  engine_.ended = false;
  crossing_ = true;
  handBackFreedMemory();
  position_ = std::chrono::milliseconds(0);
  duration_.reset();
  Q_EMIT nowPlayingChanged();
  Q_EMIT advanced();
}

// Before the engine has started nothing is held, so there is nothing to play or pause.
void MpvAudioPlayer::play()
{
  if (session_)
    session_->setFlag("pause", false);
}

void MpvAudioPlayer::pause()
{
  if (session_)
    session_->setFlag("pause", true);
}

void MpvAudioPlayer::stop()
{
  ++openCount_;
  ++heldAudio_;
  const PlayerState stateBefore = state();
  holding_ = false;
  opening_ = {};
  endCheck_ = 0;
  endWatch_.stop();
  if (session_) {
    session_->setFlag("pause", true);
    session_->command(0, {"stop"});
  }
  position_ = std::chrono::milliseconds(0);
  duration_.reset();
  nowPlaying_ = {};
  Q_EMIT nowPlayingChanged();
  if (state() != stateBefore)
    Q_EMIT stateChanged();
  Q_EMIT positionChanged();
  Q_EMIT durationChanged();
  settle();  // an open still waiting is over
}

void MpvAudioPlayer::seek(std::chrono::milliseconds position)
{
  if (!session_)
    return;
  // Shown at once: the reports still on their way from before the seek are stale.
  position_ = position;
  Q_EMIT positionChanged();
  ++seeksUnanswered_;
  seekLanding_ = true;
  const QByteArray target = QByteArray::number(seconds(position), 'f', 3);
  // A seek that libmpv refused never lands; one it took lands with the next restart of playback.
  const auto answered = [this](const mpv_event& reply) {
    if (--seeksUnanswered_ == 0 && reply.error < 0)
      seekLanding_ = false;
  };
  session_->command(expectReply(answered),
                    {"seek", target.constData(), "absolute+exact"});
}

void MpvAudioPlayer::setVolume(double volume)
{
  if (volume == volume_)
    return;
  volume_ = volume;
  Q_EMIT volumeChanged();
  if (session_)
    session_->setNumber("volume", libmpvVolume(volume));
}

void MpvAudioPlayer::setSpeed(double speed)
{
  if (speed == speed_)
    return;
  speed_ = speed;
  Q_EMIT speedChanged();
  if (session_)
    session_->setNumber("speed", speed);
}

void MpvAudioPlayer::setOutput(const QString& name)
{
  if (name == output_)
    return;
  output_ = name;
  // libmpv moves the audio playing to the new output and goes on from where it was.
  if (session_)
    session_->setText("audio-device", libmpvDevice(name).constData());
}

PlayerState MpvAudioPlayer::state() const
{
  ProcessingState processing = ProcessingState::Ready;
  if (!holding_)
    processing = ProcessingState::Idle;
  else if (opening_.number != 0)
    processing = ProcessingState::Loading;
  else if (engine_.ended)
    processing = ProcessingState::Completed;
  else if (engine_.waitingForData)
    processing = ProcessingState::Buffering;
  return {holding_ && !engine_.paused && !engine_.ended, processing};
}

}  // namespace orvane
