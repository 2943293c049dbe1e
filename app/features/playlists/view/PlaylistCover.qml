import QtQuick
import Orvane.App

// A playlist's tile: nothing yet gives a dark tile with the playlist icon; one to three covers
// show the first; four or more, the first four in a grid.
Rectangle {
    id: tile
    property var covers: []
    property real size: 56

    width: size
    height: size
    radius: 4
    color: "#262626"
    clip: true

    Icon { anchors.centerIn: parent; visible: tile.covers.length === 0; name: "queue_music"; color: Theme.muted; size: tile.size / 2 }

    Grid {
        anchors.fill: parent
        visible: tile.covers.length > 0
        columns: tile.covers.length >= 4 ? 2 : 1
        Repeater {
            model: tile.covers.length >= 4 ? tile.covers.slice(0, 4) : tile.covers.slice(0, 1)
            Rectangle {
                required property string modelData
                width: tile.covers.length >= 4 ? tile.size / 2 : tile.size
                height: width
                color: "#262626"
                Icon { anchors.centerIn: parent; visible: cover.status !== Image.Ready; name: "music_note"; color: Theme.muted; size: parent.width / 2 }
                Image {
                    id: cover
                    anchors.fill: parent
                    source: parent.modelData
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    // Decoded at the size it is shown, in the screen's pixels, and no larger.
                    sourceSize.width: width * Screen.devicePixelRatio
                    sourceSize.height: height * Screen.devicePixelRatio
                    visible: status === Image.Ready
                }
            }
        }
    }
}
