#include "plugins.h"

#include "qt_audio_player.h"

void AudioPlayerPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  OrvanePluginRegistrarAddService(registrar, orvane::AudioPlayer::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(new orvane::QtAudioPlayer));
}
