/*
 * Puts the player on a D-Bus connection as an MPRIS media player. The constructor creates both
 * adaptors as its children and turns the player's change signals into PropertiesChanged signals.
 * publish must run afterwards: until it succeeds, announce sends nothing and the destructor
 * unregisters nothing.
 */
#include "mpris_controls.h"

#include "mpris_adaptors.h"

#include <QDBusMessage>

namespace orvane {

MprisControls::MprisControls(AudioPlayer& player, QDBusConnection bus) : player_(player), bus_(std::move(bus))
{
  new MprisRootAdaptor(this);
  // Kept so the lambdas can read fresh values; the lambdas use this object as context, so they
  // disconnect when it is destroyed.
  auto* transport = new MprisPlayerAdaptor(this);
  // Desktop widgets learn about changes from PropertiesChanged, not by asking again.
  connect(&player_, &AudioPlayer::stateChanged, this, [this, transport] {
    announce(QStringLiteral("org.mpris.MediaPlayer2.Player"),
             {{QStringLiteral("PlaybackStatus"), transport->playbackStatus()}});
  });
  connect(&player_, &AudioPlayer::nowPlayingChanged, this, [this, transport] {
    announce(QStringLiteral("org.mpris.MediaPlayer2.Player"), {{QStringLiteral("Metadata"), transport->metadata()}});
  });
  // A duration change is announced as Metadata because mpris:length lives there.
  connect(&player_, &AudioPlayer::durationChanged, this, [this, transport] {
    announce(QStringLiteral("org.mpris.MediaPlayer2.Player"), {{QStringLiteral("Metadata"), transport->metadata()}});
  });
  connect(&player_, &AudioPlayer::volumeChanged, this, [this, transport] {
    announce(QStringLiteral("org.mpris.MediaPlayer2.Player"), {{QStringLiteral("Volume"), transport->volume()}});
  });
}

MprisControls::~MprisControls()
{
  if (!service_.isEmpty()) {
    bus_.unregisterObject(objectPath);
    bus_.unregisterService(service_);
  }
}

bool MprisControls::publish(const QString& instance)
{
  // The object goes on the bus before the service name is claimed.
  if (!bus_.isConnected() || !bus_.registerObject(objectPath, this))
    return false;
  const QString service = QStringLiteral("org.mpris.MediaPlayer2.") + instance;
  // A taken service name leaves nothing registered.
  if (!bus_.registerService(service)) {
    bus_.unregisterObject(objectPath);
    return false;
  }
  service_ = service;
  return true;
}

void MprisControls::announce(const QString& interface, const QVariantMap& changed)
{
  if (service_.isEmpty())
    return;
  QDBusMessage signal = QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  // The empty list is the invalidated-properties argument: every changed value is sent in full.
  signal << interface << changed << QStringList();
  bus_.send(signal);
}

}  // namespace orvane
