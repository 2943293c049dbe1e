#pragma once

#include "core/platform/audio_player.h"

#include <QDBusConnection>
#include <QObject>

namespace orvane {

// The player in the system's media controls on Linux (MPRIS over D-Bus): the now-playing item,
// the play state, and play/pause/next/previous from media keys and desktop widgets.
class MprisControls final : public QObject {
  Q_OBJECT
public:
  static inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");

  MprisControls(AudioPlayer& player, QDBusConnection bus);
  ~MprisControls() override;

  // Takes the service name (org.mpris.MediaPlayer2.<instance>); false when the bus refuses.
  bool publish(const QString& instance);
  AudioPlayer& player() { return player_; }

private:
  void announce(const QString& interface, const QVariantMap& changed);

  AudioPlayer& player_;
  QDBusConnection bus_;
  QString service_;
};

}  // namespace orvane
