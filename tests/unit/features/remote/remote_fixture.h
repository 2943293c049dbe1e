#pragma once

#include "features/remote/repositories/remote_local_repository.h"
#include "features/remote/viewmodel/playback_transfer.h"
#include "features/remote/viewmodel/remote_connection.h"
#include "features/remote/viewmodel/remote_output.h"
#include "features/remote/viewmodel/remote_receiver.h"

#include "../player/player_fixture.h"

#include <QJsonArray>

namespace orvane::testing {

// A signed-in app whose scripted server accepts the device channel, with the receiver running
// (as under the shell) and one more device of the account online: "tv".
struct RemoteFixture : SignedInPlayerFixture {
  static inline const QString tv = QStringLiteral("tv");

  void SetUp() override
  {
    peer.channel.accepting = true;
    SignedInPlayerFixture::SetUp();
    shell->watch(remoteReceiverProvider, [] {});
    ASSERT_TRUE(runUntil([&] { return connectionState().connected; }));
    listDevices({me(), tv});
  }

  // A song as the server lists it: its addresses are on the server, so they travel as paths.
  SongModel serverSong(const QString& id)
  {
    SongModel listed = song(id);
    listed.songUrl = peer.baseUrl() + QStringLiteral("/media/audio/") + id + QStringLiteral(".ogg");
    listed.thumbnailUrl = peer.baseUrl() + QStringLiteral("/media/covers/") + id + QStringLiteral(".png");
    return listed;
  }
  QString me() { return connectionState().deviceId; }
  RemoteConnectionState connectionState() { return container->read(remoteConnectionProvider); }
  std::optional<QString> output() { return container->read(remoteOutputProvider); }

  void listDevices(const QStringList& ids)
  {
    QJsonArray devices;
    for (const QString& id : ids) {
      devices.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("name"), id == tv ? QStringLiteral("Living room TV") : id},
                                 {QStringLiteral("platform"), QStringLiteral("linux")}});
    }
    peer.channel.send({{QStringLiteral("type"), QStringLiteral("devices")}, {QStringLiteral("devices"), devices}});
    ASSERT_TRUE(runUntil([&] { return connectionState().devices.size() == ids.size(); }));
  }
  // A frame from the server; returns once the app has read it (frames are read in order, so a
  // "gone" of no real device behind it marks the point).
  void fromServer(const QJsonObject& frame)
  {
    peer.channel.send(frame);
    const QString marker = QStringLiteral("marker-%1").arg(++markers_);
    bool seen = false;
    const auto watch = QObject::connect(container->read(remoteChannelProvider).get(), &RemoteChannel::deviceGone,
                                        [&](const QString& id) { seen = seen || id == marker; });
    peer.channel.send({{QStringLiteral("type"), QStringLiteral("gone")}, {QStringLiteral("device"), marker}});
    EXPECT_TRUE(runUntil([&] { return seen; }));
    QObject::disconnect(watch);
    flushEvents();
  }
  void command(const QString& action, const QJsonObject& data = {})
  {
    QJsonObject frame{{QStringLiteral("type"), QStringLiteral("command")},
                      {QStringLiteral("from"), tv},
                      {QStringLiteral("action"), action}};
    if (!data.isEmpty())
      frame.insert(QStringLiteral("data"), data);
    fromServer(frame);
  }
  void stateOfTv(const QJsonObject& data)
  {
    fromServer({{QStringLiteral("type"), QStringLiteral("state")}, {QStringLiteral("from"), tv}, {QStringLiteral("data"), data}});
  }
  QList<QJsonObject> sent(const QString& type) { return peer.channel.receivedOfType(type); }
  // The commands sent so far, as "action" or "action data".
  QStringList sentCommands()
  {
    QStringList commands;
    for (const QJsonObject& frame : sent(QStringLiteral("command"))) {
      QString text = frame.value(QStringLiteral("to")).toString() + u' ' + frame.value(QStringLiteral("action")).toString();
      if (frame.contains(QStringLiteral("data")))
        text += u' ' + QString::fromUtf8(QJsonDocument(frame.value(QStringLiteral("data")).toObject()).toJson(QJsonDocument::Compact));
      commands << text;
    }
    return commands;
  }
  void waitForSent(const QString& type, qsizetype count) { ASSERT_TRUE(runUntil([&] { return sent(type).size() >= count; })); }
  // Returns once everything the app sent so far has reached the server, and takes the marker out.
  void drainFromApp()
  {
    const QString marker = QStringLiteral("marker-%1").arg(++markers_);
    container->readHolder(remoteConnectionProvider)->sendCommand(marker, QStringLiteral("marker"));
    EXPECT_TRUE(runUntil([&] {
      return !peer.channel.received.isEmpty() && peer.channel.received.last().value(QStringLiteral("to")).toString() == marker;
    }));
    peer.channel.received.removeLast();
  }

private:
  int markers_ = 0;
};

}  // namespace orvane::testing
