#pragma once

#include "features/playlists/model/playlist_model.h"
#include "features/songs/viewmodel/song_list_model.h"

#include "core/view/view_model.h"

#include <QRandomGenerator>

#include <memory>

namespace orvane {

// One playlist's screen: its header, its songs to play in its order or shuffled, and the changes
// to it. It watches the playlist only while shown; opening it again loads it again.
class PlaylistDetailViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY detailChanged)
  // "loading", "error" or "data"; a previous value stays while it reloads.
  Q_PROPERTY(QString state READ state NOTIFY detailChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY detailChanged)
  Q_PROPERTY(bool hasValue READ hasValue NOTIFY detailChanged)
  Q_PROPERTY(QString title READ title NOTIFY detailChanged)
  Q_PROPERTY(QString songCountText READ songCountText NOTIFY detailChanged)
  Q_PROPERTY(QStringList covers READ covers NOTIFY detailChanged)
  Q_PROPERTY(bool isShared READ isShared NOTIFY detailChanged)
  Q_PROPERTY(SongListModel* songs READ songs CONSTANT)
  Q_PROPERTY(QString currentId READ currentId NOTIFY playerChanged)
  Q_PROPERTY(bool currentPlays READ currentPlays NOTIFY playerChanged)
  // Saving the whole playlist: whether it runs, and "3 of 10" while it does.
  Q_PROPERTY(bool savingPlaylist READ savingPlaylist NOTIFY savingChanged)
  Q_PROPERTY(QString savingText READ savingText NOTIFY savingChanged)
public:
  using ViewModel::ViewModel;

  QString playlistId() const { return playlistId_; }
  void setPlaylistId(const QString& playlistId);
  QString state();
  QString errorText();
  bool hasValue();
  QString title();
  QString songCountText();
  QStringList covers();
  bool isShared();
  SongListModel* songs() { return &songs_; }
  QString currentId();
  bool currentPlays();
  bool savingPlaylist();
  QString savingText();

  Q_INVOKABLE QVariant songAt(int row) const;
  Q_INVOKABLE bool isFavorite(int row);
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void play(int row);
  Q_INVOKABLE void playAll();
  Q_INVOKABLE void shuffle();
  Q_INVOKABLE void toggleFavorite(int row);
  // By id: the rows may have moved while the confirmation was open.
  Q_INVOKABLE void removeSong(const QString& songId);
  Q_INVOKABLE void rename(const QString& name);
  // After the confirmation said yes; the screen closes when the playlist is gone.
  Q_INVOKABLE void remove();
  Q_INVOKABLE void share();
  Q_INVOKABLE void stopSharing();
  Q_INVOKABLE void downloadPlaylist();
  Q_INVOKABLE void cancelPlaylistDownload();

Q_SIGNALS:
  void detailChanged();
  void playerChanged();
  void savingChanged();

protected:
  void onAttached() override;

private:
  void _watchDetail();
  void _showSongs();
  std::optional<PlaylistDetail> _detail();
  QCoro::Task<> _remove();
  QCoro::Task<> _downloadPlaylist();

  QString playlistId_;
  SongListModel songs_;
  std::unique_ptr<state::Consumer> detailWatch_;  // replaced with the playlist id
  bool attached_ = false;
  QRandomGenerator random_{QRandomGenerator::securelySeeded()};
};

}  // namespace orvane
