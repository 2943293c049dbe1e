#include "plugins.h"

#include "mpv_audio_player.h"

#if defined(_WIN32)
#  include "media_keys_win32.h"

#  include <QPointer>

#  include <memory>
#else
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

#if defined(_WIN32)
void request(orvane::AudioPlayer& player, orvane::MediaKey key)
{
  using orvane::MediaKey;
  switch (key) {
  case MediaKey::PlayPause: Q_EMIT player.playPauseRequested(); break;
  case MediaKey::Play: Q_EMIT player.playRequested(); break;
  case MediaKey::Pause: Q_EMIT player.pauseRequested(); break;
  case MediaKey::Stop: Q_EMIT player.stopRequested(); break;
  case MediaKey::Next: Q_EMIT player.nextRequested(); break;
  case MediaKey::Previous: Q_EMIT player.previousRequested(); break;
  }
}

bool offerToMediaKeys(void* keys, void* hwnd, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t* result)
{
  LRESULT handled = 0;
  if (!static_cast<orvane::MediaKeysWin32*>(keys)->handleMessage(static_cast<HWND>(hwnd), message, wparam, lparam, &handled))
    return false;
  *result = handled;
  return true;
}
#endif

}  // namespace

void AudioPlayerPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  auto* player = new orvane::MpvAudioPlayer;
#if defined(_WIN32)
  // The keyboard's media keys reach the player through the window's messages. The keys outlive
  // the player (the engine offers messages until the window goes), so they reach it weakly.
  static std::unique_ptr<orvane::MediaKeysWin32> keys;
  keys = std::make_unique<orvane::MediaKeysWin32>([player = QPointer<orvane::MpvAudioPlayer>(player)](orvane::MediaKey key) {
    if (player)
      request(*player, key);
  });
  OrvanePluginRegistrarAddWindowMessageDelegate(registrar, &offerToMediaKeys, keys.get());
#endif
  auto* view = static_cast<QQuickView*>(OrvanePluginRegistrarGetViewWindow(registrar));
  QObject::connect(view, &QQuickWindow::frameSwapped, player, [player] { startAfterFirstFrame(*player); },
                   Qt::SingleShotConnection);
  OrvanePluginRegistrarAddService(registrar, orvane::AudioPlayer::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(player));
}
