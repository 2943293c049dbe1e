import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// The queue in its own order; the current song in the accent colour. A tap plays a song.
BottomSheet {
    id: sheet
    startHeight: 0.6
    lowestHeight: 0.3
    highestHeight: 0.9

    QueueSheetModel {
        id: queue
        onSnackbar: (text) => { if (sheet.visible) Snackbars.show(text) }
    }

    Item {
        anchors.fill: parent

        AppLabel {
            anchors.centerIn: parent
            visible: queue.songs.count === 0
            text: "The queue is empty. Play a song first."
            color: Theme.muted
        }

        ColumnLayout {
            anchors.fill: parent
            visible: queue.songs.count > 0
            spacing: 0
            AppLabel {
                Layout.leftMargin: 16
                Layout.bottomMargin: 8
                text: "Queue"
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            SheetList {
                id: rows
                sheet: sheet
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: queue.songs
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string songId
                    required property string songName
                    required property string artist
                    required property url thumbnailUrl
                    required property color songColor
                    readonly property bool isCurrent: songId === queue.currentId
                    width: ListView.view.width
                    contentItem: RowLayout {
                        spacing: 16
                        SongCover {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 4
                            source: row.thumbnailUrl
                            songColor: row.songColor
                            showNote: false
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            AppLabel { Layout.fillWidth: true; text: row.songName; elide: Text.ElideRight; color: row.isCurrent ? Theme.accent : "white" }
                            AppLabel { Layout.fillWidth: true; text: row.artist; elide: Text.ElideRight; color: Theme.muted; font.pixelSize: 13 }
                        }
                        Icon {
                            visible: row.isCurrent
                            name: queue.currentPlays ? "volume_up" : "pause"
                            color: Theme.accent
                        }
                    }
                    onClicked: queue.playAt(index)
                }
            }
        }
    }
}
