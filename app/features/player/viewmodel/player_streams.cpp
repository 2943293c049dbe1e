#include "player_streams.h"

#include "audio_player_provider.h"
#include "playback_output.h"

namespace orvane {

namespace {

// Delivers value() to the sink now and after every signal of the player; stops with the cell.
// While another device is controlled, the cell holds one value made from that device's last state.
template <class T, class Signal, class Value, class Mirrored>
void follow(state::Ref& ref, state::StreamSink<T> sink, Signal signal, Value value, Mirrored mirrored)
{
  if (ref.watch(outputDeviceProvider)) {
    sink.data(mirrored(ref.watch(outputPlaybackProvider)));
    return;
  }
  auto player = ref.read(audioPlayerProvider);
  sink.data(value(*player));
  const auto connection = QObject::connect(player.get(), signal, player.get(),
                                           [sink, value, raw = player.get()] { sink.data(value(*raw)); });
  ref.onDispose([connection] { QObject::disconnect(connection); });
}

}  // namespace

const state::StreamCell<PlayerState> playerStateProvider{
    QStringLiteral("playerStateProvider"), state::Lifetime::Dropped, [](state::Ref& ref, state::StreamSink<PlayerState> sink) {
      follow(ref, sink, &AudioPlayer::stateChanged, [](const AudioPlayer& player) { return player.state(); },
             [](const std::optional<RemotePlaybackState>& mirror) {
               if (!mirror)
                 return PlayerState{false, ProcessingState::Idle};
               return PlayerState{mirror->playing, mirror->loading ? ProcessingState::Loading : ProcessingState::Ready};
             });
    }};

const state::StreamCell<Milliseconds> playerPositionProvider{
    QStringLiteral("playerPositionProvider"), state::Lifetime::Dropped,
    [](state::Ref& ref, state::StreamSink<Milliseconds> sink) {
      follow(ref, sink, &AudioPlayer::positionChanged, [](const AudioPlayer& player) { return player.position(); },
             [](const std::optional<RemotePlaybackState>& mirror) {
               return Milliseconds(mirror ? mirror->positionMs : 0);
             });
    }};

// Equal durations in a row are dropped by the cell itself: its state compares by value.
const state::StreamCell<std::optional<Milliseconds>> playerDurationProvider{
    QStringLiteral("playerDurationProvider"), state::Lifetime::Dropped,
    [](state::Ref& ref, state::StreamSink<std::optional<Milliseconds>> sink) {
      follow(ref, sink, &AudioPlayer::durationChanged, [](const AudioPlayer& player) { return player.duration(); },
             [](const std::optional<RemotePlaybackState>& mirror) -> std::optional<Milliseconds> {
               if (!mirror || mirror->durationMs < 1)
                 return std::nullopt;
               return Milliseconds(mirror->durationMs);
             });
    }};

}  // namespace orvane
