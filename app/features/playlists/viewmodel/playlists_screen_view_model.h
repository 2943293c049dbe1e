#pragma once

#include "playlist_list_model.h"

#include "core/view/view_model.h"

namespace orvane {

// The Playlists tab: the account's playlists, and creating, renaming, deleting and sharing them.
class PlaylistsScreenViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // "loading", "error" or "data"; the previous list stays while it reloads after a change.
  Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
  Q_PROPERTY(PlaylistListModel* playlists READ playlists CONSTANT)
public:
  using ViewModel::ViewModel;

  QString listState();
  QString errorText();
  PlaylistListModel* playlists() { return &playlists_; }

  Q_INVOKABLE void refresh();
  Q_INVOKABLE void open(int row);
  // With the name the dialog gave; the new playlist opens.
  Q_INVOKABLE void create(const QString& name);
  // By id and the name shown when the playlist was picked, so a reload while the dialog was open
  // cannot move the change onto another playlist. Only a changed name reaches the server.
  Q_INVOKABLE void rename(const QString& playlistId, const QString& shownName, const QString& name);
  // After the confirmation said yes.
  Q_INVOKABLE void remove(const QString& playlistId);
  Q_INVOKABLE void share(int row);
  Q_INVOKABLE void stopSharing(int row);

protected:
  void onAttached() override;

Q_SIGNALS:
  void listChanged();

private:
  QCoro::Task<> _create(QString name);
  std::optional<PlaylistModel> _at(int row) const;

  PlaylistListModel playlists_;
};

}  // namespace orvane
