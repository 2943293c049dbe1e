#pragma once

#include "playlist_list_model.h"

#include "features/songs/model/song_model.h"

#include "core/view/view_model.h"

namespace orvane {

// The sheet that adds one song to a playlist of the account, or to a new one. Its messages go to
// the screen the song menu belongs to.
class AddToPlaylistViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant song READ song WRITE setSong NOTIFY songChanged)
  Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
  Q_PROPERTY(PlaylistListModel* playlists READ playlists CONSTANT)
public:
  using ViewModel::ViewModel;

  QVariant song() const { return QVariant::fromValue(song_); }
  void setSong(const QVariant& song);
  QString listState();
  QString errorText();
  PlaylistListModel* playlists() { return &playlists_; }

  Q_INVOKABLE void add(int row);
  // With the name the dialog gave.
  Q_INVOKABLE void createAndAdd(const QString& name);

Q_SIGNALS:
  void songChanged();
  void listChanged();

protected:
  void onAttached() override;

private:
  QCoro::Task<> _add(PlaylistModel playlist, SongModel song);
  QCoro::Task<> _createAndAdd(QString name, SongModel song);

  SongModel song_;
  PlaylistListModel playlists_;
};

}  // namespace orvane
