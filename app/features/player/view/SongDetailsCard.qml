import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// The song's details, one row each.
Pane {
    id: card
    required property PlayerViewModel player

    background: Rectangle { color: Theme.surface; radius: 12; opacity: 0.9 }

    ColumnLayout {
        width: parent.width
        spacing: 12
        Repeater {
            model: [
                { title: "Song", value: card.player.songName },
                { title: "Artist", value: card.player.artist },
                { title: "Uploaded", value: card.player.uploadedText },
            ]
            ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 2
                AppLabel { text: modelData.title; color: Theme.muted; font.pixelSize: 13 }
                AppLabel { Layout.fillWidth: true; text: modelData.value; wrapMode: Text.Wrap }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            AppLabel { Layout.fillWidth: true; text: "Color"; color: Theme.muted; font.pixelSize: 13 }
            AppLabel { text: card.player.colorHex }
            Rectangle { width: 16; height: 16; radius: 8; color: card.player.songColor; border.color: "#55FFFFFF" }
        }
    }
}
