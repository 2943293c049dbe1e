#pragma once

#include "features/remote/model/remote_device.h"
#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <QDateTime>

#include <optional>

namespace orvane {

// Makes this device a playback target for the account's other devices: it carries out their
// commands on this device's player and tells them what plays here. Both halves rest while this
// device controls another one.
class RemoteReceiver : public std::enable_shared_from_this<RemoteReceiver> {
public:
  // Position reports bring at most one state in this time, and none while paused.
  static constexpr Milliseconds positionPublishInterval{1000};

  explicit RemoteReceiver(std::shared_ptr<state::Ref> ref) : ref_(std::move(ref)) {}
  ~RemoteReceiver();
  void start();

  // What a "play" asks for: its song, and the queue to go on with.
  struct PlayRequest {
    SongModel song;
    QList<SongModel> queue;
  };

  bool controlling();
  // The request of a "play"'s data; none without a song. Throws ShapeError for a malformed one.
  static std::optional<PlayRequest> playRequestFrom(const QJsonObject& data);
  // Carries out one command; false when there was nothing to do and nothing to tell.
  QCoro::Task<bool> execute(RemoteCommand command);
  void publish();

private:
  QCoro::Task<> _receive(RemoteCommand command);
  void _onPosition();

  std::shared_ptr<state::Ref> ref_;
  QList<QMetaObject::Connection> connections_;
  QDateTime lastPositionPublish_ = QDateTime::fromMSecsSinceEpoch(0);
};

inline const state::ValueCell<RemoteReceiver> remoteReceiverProvider{
    QStringLiteral("remoteReceiverProvider"), state::Lifetime::KeptAlive, [](state::Ref& ref) {
      auto receiver = std::make_shared<RemoteReceiver>(ref.share());
      receiver->start();
      return receiver;
    }};

}  // namespace orvane
