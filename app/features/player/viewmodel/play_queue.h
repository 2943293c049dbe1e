#pragma once

#include "features/songs/model/song_model.h"

#include "core/platform/audio_player.h"
#include "core/state/state.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>

#include <optional>

namespace orvane {

// The same texts go over the device channel.
enum class QueueRepeat { off, all, one };
QString queueRepeatName(QueueRepeat repeat);

// What plays after and before. No value equality: every replacement is announced.
struct PlayQueueState {
  QList<SongModel> songs;
  bool shuffle = false;
  QueueRepeat repeat = QueueRepeat::off;
};

// The play state a song row shows for its song.
enum class PlayStatus { stopped, playing, waiting };
PlayStatus playStatusOf(const std::optional<SongModel>& current, const QString& songId, PlayerState player);

// The list the current song was started from, shuffle and repeat, and the history of earlier
// songs for "previous". Moves on by itself when the local player finishes a song. All of it
// ends with the signed-in user's session.
class PlayQueue : public state::Holder<PlayQueueState> {
public:
  static constexpr int historyLimit = 50;
  static constexpr Milliseconds restartThreshold{3000};
  static inline const QString couldNotPlayNext = QStringLiteral("Could not play the next song.");

  PlayQueueState build() override;

  void setQueue(const QList<SongModel>& songs);
  void ensureContains(const SongModel& song);
  QCoro::Task<> next();
  QCoro::Task<> previous();
  QCoro::Task<> playFromQueue(SongModel song);
  void toggleShuffle();
  PlayQueueState setShuffle(bool shuffle);
  void cycleRepeat();
  PlayQueueState setRepeat(QueueRepeat repeat);
  void replaceSong(const SongModel& song);
  void removeSong(const QString& songId);
  // The song the player leaves goes into the history (at most 50, oldest dropped first).
  void remember(const SongModel& song);

  const QList<SongModel>& history() const { return history_; }

private:
  std::optional<SongModel> _after(const SongModel& song);
  QCoro::Task<> _play(SongModel target, std::optional<SongModel> current);
  void _onPlayerState(PlayerState player);
  // Tells the player which song follows the current one; called whenever that may have changed.
  void _planNext();
  // The song that follows the current one when it ends by itself.
  std::optional<SongModel> _following(const SongModel& current);
  void _onAdvanced();
  void commit(PlayQueueState next);
  AudioPlayer& _player();
  std::optional<SongModel> currentSong();
  std::optional<QString> _remoteTarget();
  void _sendRemote(const QString& action, const std::optional<QJsonObject>& data = std::nullopt);

  QList<SongModel> history_;
  QRandomGenerator random_{QRandomGenerator::securelySeeded()};
  bool completionHandled_ = false;
  bool goingBack_ = false;
  // The song the player holds to follow the current one, and the id of that current song: a
  // shuffle draw is kept until the current song or the queue rules it out.
  std::optional<SongModel> planned_;
  QString plannedAfter_;
  // Every song handed to the player as the follower of the current one, by id: the player may go
  // on into an older one while a newer hint is still on its way to it.
  QHash<QString, SongModel> hinted_;
};

inline const state::HolderCell<PlayQueue> playQueueProvider{QStringLiteral("playQueueProvider"),
                                                            state::Lifetime::KeptAlive};

}  // namespace orvane
