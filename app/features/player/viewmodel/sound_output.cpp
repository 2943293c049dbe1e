/*
 * Keeps the player's sound output in step with the user's choice. build reads the remembered name,
 * checks it against the player's present outputs, applies the result and then re-checks on every
 * outputsChanged signal. choose applies a new name first and saves it after. _follow recomputes
 * the state and reports a fallback only when the output turns from present to missing.
 */
#include "sound_output.h"

#include "audio_player_provider.h"
#include "playback_error.h"

#include "features/songs/repositories/songs_local_repository.h"

#include "core/utils/diagnostics.h"

#include <algorithm>
#include <exception>

namespace orvane {

namespace {

// Until the player has listed its outputs (its engine starts after the first frame) a chosen one
// cannot be missing.
SoundOutputState soundOutputFor(const QString& chosen, const QList<AudioOutput>& offered)
{
  const bool present = std::ranges::any_of(offered, [&](const AudioOutput& output) { return output.name == chosen; });
  // With chosen "USB" and no outputs listed yet, missing is false; with only "Speakers" offered it
  // is true and playing() gives the default; an empty choice is never missing.
  return {chosen, !chosen.isEmpty() && !offered.isEmpty() && !present};
}

}  // namespace

SoundOutputState SoundOutput::build()
{
  AudioPlayer* player = ref().read(audioPlayerProvider).get();
  const std::weak_ptr<void> alive = keepAlive();
  // The weak token makes a signal that comes after the holder is gone do nothing; the connection
  // is also dropped on dispose.
  const auto connection = QObject::connect(player, &AudioPlayer::outputsChanged, player, [this, alive] {
    if (alive.lock())
      _follow(state().chosen);
  });
  ref().onDispose([connection] { QObject::disconnect(connection); });
  const SoundOutputState first = soundOutputFor(_kept(), player->outputs());
  // The first state is applied before it is returned, so the player starts on the kept output or
  // the default.
  player->setOutput(first.playing());
  return first;
}

QString SoundOutput::_kept()
{
  const QJsonValue kept = ref().read(songsLocalRepositoryProvider)->soundOutput();
  // No kept value reads as the empty name, the system default.
  if (kept.isUndefined() || kept.isString())
    return kept.toString();
  logDiagnostic(QStringLiteral("The kept sound output does not read, so the system default plays: "),
                QStringLiteral("it is not text"));
  return {};
}

void SoundOutput::choose(const QString& name)
{
  // An unchanged choice neither re-applies nor saves.
  if (name == state().chosen)
    return;
  _follow(name);
  // A failed save is only logged; the choice already holds for this run.
  try {
    ref().read(songsLocalRepositoryProvider)->saveSoundOutput(name);
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not remember the sound output: "), QString::fromUtf8(error.what()));
  }
}

void SoundOutput::_follow(const QString& chosen)
{
  const SoundOutputState before = state();
  const SoundOutputState next = soundOutputFor(chosen, ref().read(audioPlayerProvider)->outputs());
  // Outputs that come and go without changing the result apply nothing and report nothing.
  if (next == before)
    return;
  setState(next);
  ref().read(audioPlayerProvider)->setOutput(next.playing());
  // Only the step from present to missing reports, so one loss gives one message.
  if (next.missing && !before.missing)
    ref().readHolder(playbackErrorProvider)->report(fellBack);
}

}  // namespace orvane
