#pragma once

#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <optional>

namespace orvane {

class AudioPlayer;

// The song the player shows, and the operations that decide what the one audio player plays. A
// broken stream keeps the song current, paused where it broke; the next play reloads it there.
// When the signed-in user changes the player stops and no song is current.
class CurrentSong : public state::Holder<std::optional<SongModel>> {
public:
  static constexpr Milliseconds playRetryDelay{400};
  static constexpr int playRetries = 3;
  static inline const QString playbackStopped =
      QStringLiteral("Playback stopped. Check your connection and press play to retry.");
  // A server that stalls, or a stream whose length never becomes known, would leave the song
  // loading for good: after this long the open counts as failed.
  static constexpr Milliseconds openTimeLimit{20'000};
  static inline const QString tooSlowToLoad =
      QStringLiteral("The song took too long to load. Check your connection and try again.");

  std::optional<SongModel> build() override;

  // Toggles the current song, or makes song current and plays it. Throws when it cannot be opened.
  QCoro::Task<> playOrToggle(SongModel song);
  // Plays or pauses the current song; a dropped song is loaded again first.
  QCoro::Task<> togglePlay();
  // Makes the song current and loads it without playing. Throws when it cannot be opened.
  QCoro::Task<> select(SongModel song);
  QCoro::Task<> pause();
  QCoro::Task<> seek(Milliseconds position);
  QCoro::Task<> setVolume(double volume);
  // The volume of the output: the controlled device's last reported one while there is one.
  double volume();
  // The local player plays, or opens a song it was asked to play: a hand-over takes it along.
  bool playsOrWillPlay();
  // Stops and forgets the current song when it has that id (it was deleted).
  QCoro::Task<> stopIfCurrent(QString songId);
  // An edited record takes the place of the current one, without a reload.
  void replaceSong(const SongModel& song);
  // Tells the player which song follows the current one, so that it plays on without a gap.
  void preloadNext(const std::optional<SongModel>& song);
  // The player went on into the preloaded song by itself: it becomes current as if it was played.
  // Taken by value: making it current replans what follows, which may replace the caller's copy.
  void continueWith(SongModel song);
  // Continues a song that played on another device, at position.
  QCoro::Task<> takeOver(std::optional<SongModel> song, Milliseconds position, bool playing);

private:
  QCoro::Task<> _load(SongModel song, Milliseconds position);
  void _show(const SongModel& song);
  void _startPlaying();
  QCoro::Task<> _retryPlayIfDropped();
  QCoro::Task<> _onPlayerError(int code, QString message);
  AudioPlayer& _player();
  // The song's levelling gain while "Level loudness" is on; 0 dB otherwise.
  double _gainFor(const SongModel& song);
  // The device this one controls, which gets commands instead of the local player; none: here.
  std::optional<QString> _remoteTarget();
  void _sendRemote(const QString& action, const std::optional<QJsonObject>& data = std::nullopt);
  bool isCurrent(const SongModel& song) const;

  int loadToken_ = 0;
  bool loading_ = false;
  bool dropped_ = false;
  Milliseconds resumePosition_{0};
  bool wantsToPlay_ = false;
  std::optional<SongModel> next_;  // the song last preloaded
  // Where the controlled device last said its song was; none before its first state.
  std::optional<Milliseconds> mirroredPosition_;
};

inline const state::HolderCell<CurrentSong> currentSongProvider{QStringLiteral("currentSongProvider"),
                                                                state::Lifetime::KeptAlive};

}  // namespace orvane
