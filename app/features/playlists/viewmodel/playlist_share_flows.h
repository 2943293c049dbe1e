#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>

namespace orvane {

class Clipboard;
class Playlists;
class ViewModel;

// Makes the playlist's public link and puts it on the clipboard; says how it went on the screen.
QCoro::Task<> copyPlaylistLink(ViewModel& screen, std::shared_ptr<Playlists> playlists, std::shared_ptr<Clipboard> clipboard,
                               QString playlistId);
// Ends the playlist's public link.
QCoro::Task<> stopSharingPlaylist(ViewModel& screen, std::shared_ptr<Playlists> playlists, QString playlistId);

}  // namespace orvane
