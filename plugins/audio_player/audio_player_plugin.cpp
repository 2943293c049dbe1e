#include "plugins.h"

#include "mpv_audio_player.h"

#if !defined(_WIN32)
#  include "mpris_controls.h"

#  include <QCoreApplication>
#endif

#include <QQuickView>

namespace {

// What can wait until the window is on screen: the audio engine, and the media controls, which
// connect to the session bus.
void startAfterFirstFrame(orvane::MpvAudioPlayer& player)
{
  player.startEngine();
#if !defined(_WIN32)
  // The system's media controls, where the desktop has a session bus; the player works without.
  auto* controls = new orvane::MprisControls(player, QDBusConnection::sessionBus());
  controls->setParent(&player);
  controls->publish(QStringLiteral("orvane_music.instance%1").arg(QCoreApplication::applicationPid()));
#endif
}

}  // namespace

void AudioPlayerPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  auto* player = new orvane::MpvAudioPlayer;
  auto* view = static_cast<QQuickView*>(OrvanePluginRegistrarGetViewWindow(registrar));
  QObject::connect(view, &QQuickWindow::frameSwapped, player, [player] { startAfterFirstFrame(*player); },
                   Qt::SingleShotConnection);
  OrvanePluginRegistrarAddService(registrar, orvane::AudioPlayer::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(player));
}
