import QtQuick
import QtQuick.Controls
import Orvane.App

// The songs played last: tiles at most 200 wide and a third as high.
GridView {
    id: grid
    required property var screenModel

    readonly property int columns: Math.max(1, Math.ceil(width / 200))
    model: screenModel.recentlyPlayed
    cellWidth: width / columns
    cellHeight: cellWidth / 3
    implicitHeight: Math.ceil(count / columns) * cellHeight
    interactive: false

    delegate: Item {
        id: tile
        required property int index
        required property string songName
        required property string thumbnailUrl
        required property color songColor
        width: grid.cellWidth
        height: grid.cellHeight

        Rectangle {
            anchors.fill: parent
            anchors.margins: 4
            radius: 6
            color: Theme.surface
            clip: true
            SongCover {
                id: tileCover
                width: parent.height
                height: parent.height
                source: tile.thumbnailUrl
                songColor: tile.songColor
                showNote: false
            }
            AppLabel {
                anchors.left: tileCover.right
                anchors.right: parent.right
                anchors.margins: 8
                anchors.verticalCenter: parent.verticalCenter
                text: tile.songName
                elide: Text.ElideRight
                font.weight: Font.DemiBold
            }
            MouseArea { anchors.fill: parent; onClicked: grid.screenModel.openRecentlyPlayed(tile.index) }
        }
    }
}
