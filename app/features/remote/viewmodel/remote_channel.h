#pragma once

#include "features/remote/model/remote_device.h"

#include "core/state/state.h"

#include <QObject>

namespace orvane {

// What outlives each connection to the device channel (a new one is made for every signed-in
// user): the events that listeners subscribe to once, and the count of failed attempts that
// sets the next wait. Only a successful connection resets the count.
class RemoteChannel final : public QObject {
  Q_OBJECT
public:
  int failedAttempts = 0;

Q_SIGNALS:
  void commandReceived(const orvane::RemoteCommand& command);
  void stateReceived(const orvane::RemoteStateMessage& message);
  // A device of the account went offline.
  void deviceGone(const QString& deviceId);
};

inline const state::ValueCell<RemoteChannel> remoteChannelProvider{
    QStringLiteral("remoteChannelProvider"), state::Lifetime::KeptAlive,
    [](state::Ref&) { return std::make_shared<RemoteChannel>(); }};

}  // namespace orvane
