#pragma once

#include "features/songs/model/song_model.h"

#include "core/view/view_model.h"

namespace orvane {

// The player screen: the song it was opened with, then whichever song becomes current. songId
// changes only with another song, so the screen makes a new view only then.
class PlayerScreenViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant song READ song WRITE setSong NOTIFY songChanged)
  Q_PROPERTY(QString songId READ songId NOTIFY songIdChanged)
public:
  using ViewModel::ViewModel;

  QVariant song() const { return QVariant::fromValue(song_); }
  void setSong(const QVariant& song);
  QString songId() const { return song_.id; }

  Q_INVOKABLE void close();

Q_SIGNALS:
  void songChanged();
  void songIdChanged();

protected:
  void onAttached() override;

private:
  void _show(const SongModel& song);

  SongModel song_;
};

}  // namespace orvane
