import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// The mini player above the tabs: the current song in its own colour, its heart, play and pause,
// and a thin line of how far it is. A tap elsewhere opens the player.
Rectangle {
    id: slab
    MiniPlayerViewModel {
        id: mini
        onSnackbar: (text) => { if (slab.visible) Snackbars.show(text) }
    }

    visible: mini.shown
    implicitHeight: visible ? 64 : 0
    color: mini.songColor

    MouseArea {
        anchors.fill: parent
        onClicked: mini.openPlayer()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 4
            color: "#222222"
            clip: true
            Icon { anchors.centerIn: parent; name: "music_note"; color: mini.foreground; visible: thumb.status !== Image.Ready }
            Image {
                id: thumb
                anchors.fill: parent
                source: mini.thumbnailUrl
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 88
                sourceSize.height: 88
                asynchronous: true
                visible: status === Image.Ready
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            AppLabel { Layout.fillWidth: true; text: mini.songName; color: mini.foreground; elide: Text.ElideRight; font.pixelSize: 15 }
            AppLabel { Layout.fillWidth: true; text: mini.artist; color: mini.artistColor; elide: Text.ElideRight; font.pixelSize: 13 }
        }
        FavoriteButton {
            favorite: mini.isFavorite
            tint: mini.foreground
            favoriteTint: mini.foreground
            onClicked: mini.toggleFavorite()
        }
        ToolButton {
            ToolTip.text: mini.playing || mini.waiting ? "Pause" : "Play"
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            contentItem: Item {
                implicitWidth: 32
                implicitHeight: 32
                BusyIndicator { anchors.centerIn: parent; visible: mini.waiting; running: visible; implicitWidth: 24; implicitHeight: 24 }
                Icon { anchors.centerIn: parent; visible: !mini.waiting; name: mini.playing ? "pause" : "play_arrow"; size: 32; color: mini.foreground }
            }
            // Pressable while it waits, too.
            onClicked: mini.togglePlay()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 2
        color: mini.trackColor
        Rectangle {
            height: parent.height
            color: mini.foreground
            // Whole device pixels, so the line is redrawn only when it visibly grows, and only
            // while the bar is on screen (not under a full-window screen).
            Binding on width {
                value: Math.round(slab.width * mini.progress * Screen.devicePixelRatio) / Screen.devicePixelRatio
                when: slab.visible
                restoreMode: Binding.RestoreNone
            }
        }
    }
}
