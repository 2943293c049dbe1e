#include "plugins.h"

#include "mpris_controls.h"
#include "qt_audio_player.h"

#include <QCoreApplication>

void AudioPlayerPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  auto* player = new orvane::QtAudioPlayer;
  // The system's media controls, where the desktop has a session bus; the player works without.
  auto* controls = new orvane::MprisControls(*player, QDBusConnection::sessionBus());
  controls->setParent(player);
  controls->publish(QStringLiteral("orvane_music.instance%1").arg(QCoreApplication::applicationPid()));
  OrvanePluginRegistrarAddService(registrar, orvane::AudioPlayer::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(player));
}
