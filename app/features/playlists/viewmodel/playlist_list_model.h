#pragma once

#include "features/playlists/model/playlist_model.h"

#include "core/state/state.h"

#include <QAbstractListModel>
#include <QQmlEngine>

namespace orvane {

// The account's playlists for QML, each with its cover addresses and song count text.
class PlaylistListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the playlist screens")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, SongCountTextRole, CoversRole, IsSharedRole };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setPlaylists(const QList<PlaylistModel>& playlists);
  // Takes the list cell's playlists when it has some; the previous ones stay while it reloads.
  void follow(const state::Loadable<QList<PlaylistModel>>& list);
  // "loading", "error" or "data" (also while data reloads).
  static QString stateOf(const state::Loadable<QList<PlaylistModel>>& list);
  const QList<PlaylistModel>& playlists() const { return playlists_; }
  int count() const { return static_cast<int>(playlists_.size()); }

Q_SIGNALS:
  void countChanged();

private:
  QList<PlaylistModel> playlists_;
};

}  // namespace orvane
