/*
 * Presents a list of playlists to QML as a flat list model. setPlaylists swaps the whole list
 * under a model reset. follow feeds it from a loadable cell, but only when that cell holds a
 * value. stateOf turns the same cell into the screen's state word.
 */
#include "playlist_list_model.h"

namespace orvane {

int PlaylistListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant PlaylistListModel::data(const QModelIndex& index, int role) const
{
  // An invalid index or a row past the list's end gives an empty QVariant, which QML reads as
  // undefined.
  if (!index.isValid() || index.row() >= playlists_.size())
    return {};
  const PlaylistModel& playlist = playlists_.at(index.row());
  switch (role) {
  case IdRole: return playlist.id;
  case NameRole: return playlist.name;
  case SongCountTextRole: return songCountText(playlist.songCount);
  case CoversRole: return playlist.covers;
  case IsSharedRole: return playlist.isShared;
  default: return {};
  }
}

QHash<int, QByteArray> PlaylistListModel::roleNames() const
{
  return {{IdRole, "playlistId"}, {NameRole, "name"}, {SongCountTextRole, "songCountText"}, {CoversRole, "covers"},
          {IsSharedRole, "isShared"}};
}

void PlaylistListModel::setPlaylists(const QList<PlaylistModel>& playlists)
{
  beginResetModel();
  playlists_ = playlists;
  endResetModel();
  // count is not tied to the reset, so it gets its own signal after every replacement, even when
  // the size stays the same.
  Q_EMIT countChanged();
}

void PlaylistListModel::follow(const state::Loadable<QList<PlaylistModel>>& list)
{
  if (list.value())
    setPlaylists(*list.value());
}

QString PlaylistListModel::stateOf(const state::Loadable<QList<PlaylistModel>>& list)
{
  if (list.value())
    return QStringLiteral("data");
  return list.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

}  // namespace orvane
