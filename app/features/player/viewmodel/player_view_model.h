#pragma once

#include "features/songs/model/song_model.h"

#include "core/view/view_model.h"

#include <QColor>
#include <QList>
#include <QUrl>

#include <optional>

namespace orvane {

// One song shown large: its cover, waveform and seek bar, the transport and tool rows and its
// details. Everything about playback is read from the player only while this song is the current
// one; otherwise the view shows a stopped song at 0:00. A view is made for one song id (a new
// song makes a new view), so a seek drag never carries over to another song.
class PlayerViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant song READ song WRITE setSong NOTIFY songChanged)
  Q_PROPERTY(QString songName READ songName NOTIFY songChanged)
  Q_PROPERTY(QString artist READ artist NOTIFY songChanged)
  Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl NOTIFY songChanged)
  Q_PROPERTY(QColor songColor READ songColor NOTIFY songChanged)
  Q_PROPERTY(QString colorHex READ colorHex NOTIFY songChanged)
  Q_PROPERTY(QString uploadedText READ uploadedText NOTIFY songChanged)
  Q_PROPERTY(bool hasLyrics READ hasLyrics NOTIFY songChanged)
  Q_PROPERTY(QList<double> amplitudes READ amplitudes NOTIFY songChanged)
  Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY songChanged)
  Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY playerChanged)
  Q_PROPERTY(bool someSongCurrent READ someSongCurrent NOTIFY playerChanged)
  Q_PROPERTY(bool playing READ playing NOTIFY playerChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY playerChanged)
  Q_PROPERTY(double durationMs READ durationMs NOTIFY positionChanged)
  Q_PROPERTY(double seekValue READ seekValue NOTIFY positionChanged)
  Q_PROPERTY(double progress READ progress NOTIFY positionChanged)
  Q_PROPERTY(QString seekText READ seekText NOTIFY positionChanged)
  Q_PROPERTY(QString durationText READ durationText NOTIFY positionChanged)
  Q_PROPERTY(bool shuffle READ shuffle NOTIFY queueChanged)
  Q_PROPERTY(QString repeat READ repeat NOTIFY queueChanged)
  Q_PROPERTY(bool sleepTimerOn READ sleepTimerOn NOTIFY sleepTimerChanged)
  Q_PROPERTY(QString deviceName READ deviceName NOTIFY playerChanged)
public:
  using ViewModel::ViewModel;

  QVariant song() const { return QVariant::fromValue(song_); }
  void setSong(const QVariant& song);
  QString songName() const { return song_.songName; }
  QString artist() const { return song_.artist; }
  QUrl thumbnailUrl();
  QColor songColor() const { return song_.color; }
  QString colorHex() const;
  QString uploadedText() const;
  bool hasLyrics() const { return song_.hasLyrics; }
  QList<double> amplitudes() const;
  bool isFavorite();

  bool isCurrent();
  bool someSongCurrent();
  bool playing();
  bool busy();
  double durationMs();
  double seekValue();
  double progress();
  QString seekText();
  QString durationText();
  bool shuffle();
  // "off", "all" or "one"
  QString repeat();
  bool sleepTimerOn();
  // The device that plays instead of this one; empty while this one plays itself.
  QString deviceName();

  // The seek bar while the user drags it: the times follow the thumb, the player does not.
  Q_INVOKABLE void drag(double milliseconds);
  // Where the drag ended: the player seeks there.
  Q_INVOKABLE void endDrag(double milliseconds);
  Q_INVOKABLE void playOrPause();
  Q_INVOKABLE void previous();
  Q_INVOKABLE void next();
  Q_INVOKABLE void toggleShuffle();
  Q_INVOKABLE void cycleRepeat();
  Q_INVOKABLE void toggleFavorite();

Q_SIGNALS:
  void songChanged();
  void playerChanged();
  void positionChanged();
  void queueChanged();
  void sleepTimerChanged();

protected:
  void onAttached() override;

private:
  QCoro::Task<> _seek(Milliseconds position);
  Milliseconds _duration();

  SongModel song_;
  std::optional<double> dragValue_;
};

}  // namespace orvane
