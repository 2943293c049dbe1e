/*
 * Carries out commands from other devices on the local player and reports its state back. start
 * connects channel commands to _receive, and connects player, song, queue and device-count changes
 * to publish. Every callback holds only a weak pointer to the receiver. _receive first ends
 * control of another device when a command moves playback here, then runs execute, and publishes
 * only when execute reports work done. publish does nothing while controlling or when no other
 * device is online. Position ticks are throttled to one per interval and only count while playing.
 */
#include "remote_receiver.h"

#include "remote_connection.h"
#include "remote_output.h"

#include "features/player/model/remote_playback_state.h"
#include "features/player/viewmodel/audio_player_provider.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"

#include "core/failure/errors.h"
#include "core/utils/diagnostics.h"

#include <QJsonArray>

#include <cmath>

namespace orvane {

namespace {

// A number, absent (none), or anything else (a fault in the command).
std::optional<double> numberIn(const QJsonObject& data, const char* key)
{
  // Undefined covers a missing key. Both undefined and null mean absent, so only a present value
  // that is not a number throws.
  const QJsonValue value = data.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull())
    return std::nullopt;
  // Infinity and NaN are rejected like a string, so every position or volume used is finite.
  if (!value.isDouble() || !std::isfinite(value.toDouble()))
    throw ShapeError(QStringLiteral("\"%1\" is not a number.").arg(QLatin1String(key)));
  return value.toDouble();
}

std::optional<Milliseconds> positionIn(const QJsonObject& data)
{
  const auto number = numberIn(data, "position_ms");
  if (!number)
    return std::nullopt;
  // No song is anywhere near this long; it keeps the rounding inside the integer's range.
  return Milliseconds(std::llround(std::clamp(*number, 0.0, 1e12)));
}

QueueRepeat repeatNamed(const QJsonValue& value)
{
  // Any value that matches none of the three names, including a non-string, falls back to off.
  for (const QueueRepeat mode : {QueueRepeat::off, QueueRepeat::all, QueueRepeat::one}) {
    if (value.isString() && value.toString() == queueRepeatName(mode))
      return mode;
  }
  return QueueRepeat::off;
}

}  // namespace

RemoteReceiver::~RemoteReceiver()
{
  for (const auto& connection : connections_)
    QObject::disconnect(connection);
}

void RemoteReceiver::start()
{
  const std::weak_ptr<RemoteReceiver> weak = weak_from_this();
  // Wraps a step so that it runs only while the receiver lives. The connections and listeners keep
  // no strong reference to it.
  const auto whileAlive = [weak](auto step) {
    return [weak, step](auto&&... arguments) {
      if (auto self = weak.lock())
        step(*self, arguments...);
    };
  };
  RemoteChannel* channel = ref_->read(remoteChannelProvider).get();
  AudioPlayer* player = ref_->read(audioPlayerProvider).get();
  const auto publishNow = whileAlive([](RemoteReceiver& self) { self.publish(); });
  connections_ = {
      QObject::connect(channel, &RemoteChannel::commandReceived, channel,
                       whileAlive([](RemoteReceiver& self, const RemoteCommand& command) { self._receive(command); })),
      QObject::connect(player, &AudioPlayer::stateChanged, player, publishNow),
      QObject::connect(player, &AudioPlayer::durationChanged, player, publishNow),
      QObject::connect(player, &AudioPlayer::volumeChanged, player, publishNow),
      QObject::connect(player, &AudioPlayer::positionChanged, player,
                       whileAlive([](RemoteReceiver& self) { self._onPosition(); })),
  };
  ref_->listen(currentSongProvider, [publishNow](const auto&, const auto&) { publishNow(); });
  ref_->listen(playQueueProvider, [publishNow](const auto&, const auto&) { publishNow(); });
  // Only a change in device count publishes again, so a device that joins gets the current state
  // without waiting for playback to change.
  ref_->listen(remoteConnectionProvider, [publishNow](const RemoteConnectionState& previous, const RemoteConnectionState& next) {
    if (previous.devices.size() != next.devices.size())
      publishNow();
  });
}

bool RemoteReceiver::controlling() { return ref_->read(remoteOutputProvider).has_value(); }

std::optional<RemoteReceiver::PlayRequest> RemoteReceiver::playRequestFrom(const QJsonObject& data)
{
  const QJsonValue songValue = data.value(QStringLiteral("song"));
  if (!songValue.isObject())
    return std::nullopt;
  PlayRequest request{SongModel::fromMap(songValue.toObject()), {}};
  const QJsonValue queueValue = data.value(QStringLiteral("queue"));
  if (!queueValue.isUndefined() && !queueValue.isArray())
    throw ShapeError(QStringLiteral("\"queue\" is not a list."));
  // A missing queue is allowed, and a queue that is not an array throws. Entries that are not
  // objects are skipped.
  for (const QJsonValue& entry : queueValue.toArray()) {
    if (entry.isObject())
      request.queue.append(SongModel::fromMap(entry.toObject()));
  }
  // An empty queue, or one whose entries were all skipped, becomes the single requested song.
  if (request.queue.isEmpty())
    request.queue = {request.song};
  return request;
}

QCoro::Task<> RemoteReceiver::_receive(RemoteCommand command)
{
  // Keeps the receiver alive across the awaits in this coroutine.
  const auto self = shared_from_this();
  try {
    if (controlling()) {
      // Playback moved here by a device this one was controlling (or by a third one): control
      // ends first, or each would wait on the other and nothing would play. A "play" that cannot
      // be carried out moves nothing, and leaves control as it was.
      const bool movedHere = command.action == QStringLiteral("sync") ||
                             (command.action == QStringLiteral("play") && playRequestFrom(command.data));
      // A play command whose parsing throws lands in the catch below, so control stays as it was.
      if (!movedHere)
        co_return;
      ref_->readHolder(remoteOutputProvider)->set(std::nullopt);
    }
    // A throw from parsing or from the player is logged below, and then nothing is published.
    const bool done = co_await execute(command);
    if (done)
      publish();
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Remote command ") + command.action + QStringLiteral(" failed: "),
                  QString::fromUtf8(error.what()));
  }
}

QCoro::Task<bool> RemoteReceiver::execute(RemoteCommand command)
{
  const auto self = shared_from_this();
  const std::shared_ptr<state::Ref> ref = ref_;
  auto player = ref->read(audioPlayerProvider);
  auto currentSong = ref->readHolder(currentSongProvider);
  auto queue = ref->readHolder(playQueueProvider);
  const QString& action = command.action;
  const QJsonObject& data = command.data;
  // Read once before the branch. toggle and resume use it, so they do nothing without a current
  // song.
  const bool hasSong = ref->read(currentSongProvider).has_value();
  if (action == QStringLiteral("play")) {
    const std::optional<PlayRequest> request = playRequestFrom(data);
    if (!request)
      co_return false;
    // The queue is replaced before the song starts, whether or not the song changes.
    queue->setQueue(request->queue);
    const std::optional<SongModel> current = ref->read(currentSongProvider);
    // If the same song is already loaded, it is only resumed when paused, not restarted.
    if (current && current->sameSong(request->song)) {
      if (!player->state().playing)
        co_await currentSong->togglePlay();
    } else {
      co_await currentSong->playOrToggle(request->song);
    }
    // A zero or missing position leaves playback where it began. For example, position_ms 90000
    // seeks to 1:30.
    if (const auto position = positionIn(data); position && *position > Milliseconds(0))
      player->seek(*position);
  } else if (action == QStringLiteral("toggle")) {
    if (hasSong)
      co_await currentSong->togglePlay();
  } else if (action == QStringLiteral("pause")) {
    // pause and resume check the playing flag first because togglePlay flips it, so a repeated
    // pause does nothing.
    if (player->state().playing)
      co_await currentSong->togglePlay();
  } else if (action == QStringLiteral("resume")) {
    if (hasSong && !player->state().playing)
      co_await currentSong->togglePlay();
  } else if (action == QStringLiteral("seek")) {
    if (const auto position = positionIn(data))
      player->seek(*position);
  } else if (action == QStringLiteral("next")) {
    co_await queue->next();
  } else if (action == QStringLiteral("previous")) {
    co_await queue->previous();
  } else if (action == QStringLiteral("shuffle")) {
    const QJsonValue value = data.value(QStringLiteral("value"));
    // Any value other than a true boolean turns shuffle off.
    queue->setShuffle(value.isBool() && value.toBool());
  } else if (action == QStringLiteral("repeat")) {
    queue->setRepeat(repeatNamed(data.value(QStringLiteral("value"))));
  } else if (action == QStringLiteral("volume")) {
    // A missing value leaves the volume alone. For example, 1.4 is clamped to 1.0.
    if (const auto volume = numberIn(data, "value"))
      player->setVolume(std::clamp(*volume, 0.0, 1.0));
  }
  // Unknown actions also reach this point, so they still cause a publish.
  co_return true;
}

void RemoteReceiver::publish()
{
  // While controlling another device, this one is not a target and sends no state.
  if (controlling())
    return;
  auto connection = ref_->readHolder(remoteConnectionProvider);
  // When no other device is online, nothing is sent.
  if (connection->state().others().isEmpty())
    return;
  auto player = ref_->read(audioPlayerProvider);
  const PlayQueueState queue = ref_->read(playQueueProvider);
  const PlayerState playerState = player->state();
  RemotePlaybackState published;
  published.song = ref_->read(currentSongProvider);
  published.playing = playerState.playing;
  // Both loading and buffering are reported as loading.
  published.loading = playerState.processing == ProcessingState::Loading ||
                      playerState.processing == ProcessingState::Buffering;
  published.positionMs = player->position().count();
  // An unknown duration is sent as 0.
  published.durationMs = player->duration().value_or(Milliseconds(0)).count();
  published.shuffle = queue.shuffle;
  published.repeat = queueRepeatName(queue.repeat);
  published.volume = player->volume();
  connection->sendState(published.toMap());
}

void RemoteReceiver::_onPosition()
{
  const QDateTime now = ref_->read(state::clockProvider)->now();
  // lastPositionPublish_ starts at the epoch, so the first tick always passes. Later ticks less
  // than 1000 ms apart are dropped, for example one 999 ms after the last.
  if (lastPositionPublish_.msecsTo(now) < positionPublishInterval.count())
    return;
  // The time is stored even when paused, so the gate counts from the last passed tick, not from
  // the last publish.
  lastPositionPublish_ = now;
  if (ref_->read(audioPlayerProvider)->state().playing)
    publish();
}

}  // namespace orvane
