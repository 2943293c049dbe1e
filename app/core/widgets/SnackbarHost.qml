import QtQuick
import QtQuick.Controls
import Orvane.App

// The message line: shows the newest message for four seconds; a new one replaces it at once.
Item {
    id: host
    implicitHeight: bubble.visible ? bubble.height + 24 : 0

    Connections {
        target: Snackbars
        function onShown(text) {
            message.text = text
            bubble.visible = true
            hideTimer.restart()
        }
    }

    Timer {
        id: hideTimer
        interval: Snackbars.displayMs
        onTriggered: bubble.visible = false
    }

    Rectangle {
        id: bubble
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(parent.width - 32, 560)
        height: message.implicitHeight + 28
        radius: 6
        color: "#E6E6E6"

        AppLabel {
            id: message
            anchors.fill: parent
            anchors.margins: 14
            color: "#1E1E1E"
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.AlertMessage
        }
    }
}
