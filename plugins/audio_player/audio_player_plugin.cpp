#include "plugins.h"

#include "mpv_audio_player.h"

#if !defined(_WIN32)
#  include "mpris_controls.h"

#  include <QCoreApplication>
#endif

void AudioPlayerPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  auto* player = new orvane::MpvAudioPlayer;
#if !defined(_WIN32)
  // The system's media controls, where the desktop has a session bus; the player works without.
  auto* controls = new orvane::MprisControls(*player, QDBusConnection::sessionBus());
  controls->setParent(player);
  controls->publish(QStringLiteral("orvane_music.instance%1").arg(QCoreApplication::applicationPid()));
#endif
  OrvanePluginRegistrarAddService(registrar, orvane::AudioPlayer::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(player));
}
