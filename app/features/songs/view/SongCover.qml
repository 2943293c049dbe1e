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
        // Decoded at the size it is shown, in the screen's pixels, and no larger.
        sourceSize.width: width * Screen.devicePixelRatio
        sourceSize.height: height * Screen.devicePixelRatio
        visible: status === Image.Ready
    }
}
