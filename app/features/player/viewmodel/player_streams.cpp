#include "player_streams.h"

#include "audio_player_provider.h"

namespace orvane {

namespace {

// Delivers value() to the sink now and after every signal of the player; stops with the cell.
template <class T, class Signal, class Value>
void follow(state::Ref& ref, state::StreamSink<T> sink, Signal signal, Value value)
{
  auto player = ref.read(audioPlayerProvider);
  sink.data(value(*player));
  const auto connection = QObject::connect(player.get(), signal, player.get(),
                                           [sink, value, raw = player.get()] { sink.data(value(*raw)); });
  ref.onDispose([connection] { QObject::disconnect(connection); });
}

}  // namespace

const state::StreamCell<PlayerState> playerStateProvider{
    QStringLiteral("playerStateProvider"), state::Lifetime::Dropped, [](state::Ref& ref, state::StreamSink<PlayerState> sink) {
      follow(ref, sink, &AudioPlayer::stateChanged, [](const AudioPlayer& player) { return player.state(); });
    }};

const state::StreamCell<Milliseconds> playerPositionProvider{
    QStringLiteral("playerPositionProvider"), state::Lifetime::Dropped,
    [](state::Ref& ref, state::StreamSink<Milliseconds> sink) {
      follow(ref, sink, &AudioPlayer::positionChanged, [](const AudioPlayer& player) { return player.position(); });
    }};

// Equal durations in a row are dropped by the cell itself: its state compares by value.
const state::StreamCell<std::optional<Milliseconds>> playerDurationProvider{
    QStringLiteral("playerDurationProvider"), state::Lifetime::Dropped,
    [](state::Ref& ref, state::StreamSink<std::optional<Milliseconds>> sink) {
      follow(ref, sink, &AudioPlayer::durationChanged, [](const AudioPlayer& player) { return player.duration(); });
    }};

}  // namespace orvane
