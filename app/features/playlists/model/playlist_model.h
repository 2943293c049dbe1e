#pragma once

#include "features/songs/model/song_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvane {

// One playlist of the account as the server lists it.
struct PlaylistModel {
  QString id;
  QString name;
  int songCount = 0;
  QStringList covers;  // absolute addresses of the first songs' covers, in the server's order
  bool isShared = false;

  // Throws ShapeError when a key holds a value of the wrong type.
  static PlaylistModel fromMap(const QJsonObject& map);
};

// A playlist with its songs, in the playlist's order.
struct PlaylistDetail {
  PlaylistModel playlist;
  QList<SongModel> songs;

  static PlaylistDetail fromMap(const QJsonObject& map);
};

// "1 song", "0 songs", "12 songs"
QString songCountText(int count);

}  // namespace orvane
