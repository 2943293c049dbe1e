import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// Shuffle, previous, play or pause, next and repeat, spread over the width.
RowLayout {
    id: row
    required property PlayerViewModel player

    component TransportButton: ToolButton {
        property string iconName
        property color tint: "white"
        property int iconSize: 28
        Layout.fillWidth: true
        ToolTip.visible: hovered
        Accessible.name: ToolTip.text
        contentItem: Icon { name: parent.iconName; color: parent.tint; size: parent.iconSize; opacity: parent.enabled ? 1 : 0.4 }
    }

    TransportButton {
        iconName: "shuffle"
        tint: row.player.shuffle ? Theme.accent : "white"
        ToolTip.text: row.player.shuffle ? "Shuffle on" : "Shuffle off"
        onClicked: row.player.toggleShuffle()
    }
    TransportButton {
        iconName: "skip_previous"
        iconSize: 36
        ToolTip.text: "Previous"
        enabled: row.player.someSongCurrent
        onClicked: row.player.previous()
    }
    Item {
        Layout.fillWidth: true
        implicitWidth: 72
        implicitHeight: 72
        RoundButton {
            id: playButton
            anchors.centerIn: parent
            width: 72
            height: 72
            enabled: !row.player.busy
            background: Rectangle { radius: width / 2; color: "white"; opacity: playButton.enabled ? 1 : 0.5 }
            ToolTip.text: row.player.playing ? "Pause" : "Play"
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            contentItem: Item {
                BusyIndicator { anchors.centerIn: parent; visible: row.player.busy; running: visible; implicitWidth: 40; implicitHeight: 40 }
                Icon {
                    anchors.centerIn: parent
                    visible: !row.player.busy
                    name: row.player.playing ? "pause" : "play_arrow"
                    size: 40
                    color: Theme.background
                }
            }
            onClicked: row.player.playOrPause()
        }
    }
    TransportButton {
        iconName: "skip_next"
        iconSize: 36
        ToolTip.text: "Next"
        enabled: row.player.someSongCurrent
        onClicked: row.player.next()
    }
    TransportButton {
        iconName: row.player.repeat === "one" ? "repeat_one" : "repeat"
        tint: row.player.repeat === "off" ? "white" : Theme.accent
        ToolTip.text: ({ off: "Repeat off", all: "Repeat all", one: "Repeat one" })[row.player.repeat]
        onClicked: row.player.cycleRepeat()
    }
}
