#pragma once

#include "song.h"

#include <QJsonArray>
#include <QJsonObject>

#include <vector>

namespace orvane::server {

// The song object of the app's interface, with its twelve keys and the loudness extras.
QJsonObject songJson(const Song& song);
QJsonArray songsJson(const std::vector<Song>& songs);

}  // namespace orvane::server
