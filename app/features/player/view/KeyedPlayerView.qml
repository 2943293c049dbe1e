import QtQuick
import QtQuick as Quick
import Orvane.App

// A player view made anew for every song id, so nothing of one song's view (a seek drag) carries
// over to the next; an edited record of the same song only updates the view. The sheets outlive
// the views: the queue sheet stays open while the queue moves on.
Item {
    id: keyed
    property string songId
    property var song
    signal message(string text)

    onSongIdChanged: {
        view.active = false
        view.active = songId.length > 0
    }

    PlayerSheets {
        id: playerSheets
        objectName: "playerSheets"
        song: keyed.song
    }

    // Qt's loader, not the app's loading indicator of the same name.
    Quick.Loader {
        id: view
        anchors.fill: parent
        active: keyed.songId.length > 0
        sourceComponent: PlayerView {
            song: keyed.song
            sheets: playerSheets
            onMessage: (text) => keyed.message(text)
        }
    }
}
