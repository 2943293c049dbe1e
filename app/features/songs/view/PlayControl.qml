import QtQuick
import QtQuick.Controls
import Orvane.App

// Play or pause one song: a spinner while it waits to play.
ToolButton {
    id: control
    // 0 stopped, 1 playing, 2 waiting
    property int status: 0
    property color tint: "white"
    property bool filled: true

    ToolTip.text: status === 0 ? "Play" : "Pause"
    ToolTip.visible: hovered
    Accessible.name: ToolTip.text
    contentItem: Item {
        implicitWidth: 32
        implicitHeight: 32
        BusyIndicator {
            anchors.centerIn: parent
            visible: control.status === 2
            running: visible
            implicitWidth: 24
            implicitHeight: 24
        }
        Icon {
            anchors.centerIn: parent
            visible: control.status !== 2
            name: control.filled ? (control.status === 1 ? "pause_circle_filled" : "play_circle_filled")
                                 : (control.status === 1 ? "pause" : "play_arrow")
            size: 32
            color: control.tint
        }
    }
}
