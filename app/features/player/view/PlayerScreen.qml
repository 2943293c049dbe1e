import QtQuick
import QtQuick.Controls
import Orvane.App

// The player over the whole window, opened with a song; it follows the queue to the next song.
Page {
    id: screen
    property var routeExtra
    property string routeId
    property string routePath

    PlayerScreenViewModel {
        id: screenModel
        song: screen.routeExtra
    }

    background: Rectangle { color: Theme.background }

    KeyedPlayerView {
        anchors.fill: parent
        songId: screenModel.songId
        song: screenModel.song
        onMessage: (text) => { if (screen.visible) Snackbars.show(text) }
    }

    // Over the view, so the song's colour reaches the top edge.
    ToolButton {
        x: 8
        y: 8
        ToolTip.text: "Close"
        ToolTip.visible: hovered
        Accessible.name: "Close"
        contentItem: Icon { name: "keyboard_arrow_down"; size: 32 }
        onClicked: screenModel.close()
    }
}
