/*
 * Declares the MPRIS root and Player adaptors that sit on the MprisControls object; Q_CLASSINFO
 * names each D-Bus interface and each Q_PROPERTY maps an MPRIS property to a getter. The root
 * adaptor describes a player that cannot be raised or quit and has no track list. The Player
 * adaptor reports one fixed speed and full control.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace orvane {

class MprisControls;

// org.mpris.MediaPlayer2: the application as a media player.
class MprisRootAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ canQuit)
  Q_PROPERTY(bool CanRaise READ canRaise)
  Q_PROPERTY(bool HasTrackList READ hasTrackList)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
  // The controls object becomes the adaptor's parent and owns it.
  explicit MprisRootAdaptor(MprisControls* controls);
  bool canQuit() const { return false; }
  bool canRaise() const { return false; }
  bool hasTrackList() const { return false; }
  QString identity() const { return QStringLiteral("Orvane Music"); }
  QStringList supportedUriSchemes() const { return {}; }
  QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
  // Empty because CanRaise and CanQuit report false.
  void Raise() {}
  void Quit() {}
};

// org.mpris.MediaPlayer2.Player: what plays and the transport controls.
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(double Volume READ volume WRITE setVolume)
  Q_PROPERTY(qlonglong Position READ position)
  Q_PROPERTY(double Rate READ rate)
  Q_PROPERTY(double MinimumRate READ rate)
  Q_PROPERTY(double MaximumRate READ rate)
  Q_PROPERTY(bool CanGoNext READ canControl)
  Q_PROPERTY(bool CanGoPrevious READ canControl)
  Q_PROPERTY(bool CanPlay READ canControl)
  Q_PROPERTY(bool CanPause READ canControl)
  Q_PROPERTY(bool CanSeek READ canControl)
  Q_PROPERTY(bool CanControl READ canControl)
public:
  explicit MprisPlayerAdaptor(MprisControls* controls);

  QString playbackStatus() const;
  QVariantMap metadata() const;
  double volume() const;
  void setVolume(double volume);
  qlonglong position() const;
  // MinimumRate and MaximumRate read this too, so the reported range is only the current speed.
  double rate() const;
  // Every Can* property reads this, so clients always offer all transport buttons.
  bool canControl() const { return true; }

public Q_SLOTS:
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  void Seek(qlonglong offsetMicroseconds);
  void SetPosition(const QDBusObjectPath& trackId, qlonglong positionMicroseconds);
  // Does nothing, as SupportedUriSchemes is empty.
  void OpenUri(const QString&) {}

Q_SIGNALS:
  // Sent after Seek and SetPosition with the new position in microseconds.
  void Seeked(qlonglong positionMicroseconds);

private:
  // Safe as a reference because the controls object is the adaptor's parent and outlives it.
  MprisControls& controls_;
};

}  // namespace orvane
