import QtQuick
import Orvane.App

// A song's cover from its address; while it cannot be shown, a box of the song's colour with a
// music note.
Rectangle {
    property url source
    property color songColor: Theme.surface
    property bool showNote: true

    color: songColor
    clip: true
    Icon {
        anchors.centerIn: parent
        visible: showNote && cover.status !== Image.Ready
        name: "music_note"
        size: Math.max(16, parent.height / 3)
    }
    Image {
        id: cover
        anchors.fill: parent
        source: parent.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: width * 2
        sourceSize.height: height * 2
        visible: status === Image.Ready
    }
}
