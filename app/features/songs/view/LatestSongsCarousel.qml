import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// The latest songs, side by side; the next page loads when the end comes into view.
ListView {
    id: carousel
    required property var screenModel

    orientation: ListView.Horizontal
    implicitHeight: 260
    spacing: 16
    clip: true
    model: screenModel.songs
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds

    delegate: Item {
        id: card
        required property int index
        required property string songId
        required property string songName
        required property string artist
        required property string thumbnailUrl
        required property color songColor
        width: 180
        height: 260

        // The whole card opens the song, its name and artist too; the buttons on the cover, above
        // this, keep their own clicks.
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: carousel.screenModel.openSong(card.index)
        }
        SongCover {
            id: cover
            width: 180
            height: 180
            radius: 8
            source: card.thumbnailUrl
            songColor: card.songColor
            Rectangle {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 8
                width: 40
                height: 40
                radius: 20
                color: "#99000000"
                SongMenuButton {
                    anchors.centerIn: parent
                    songOf: () => carousel.screenModel.songAt(card.index)
                    onMessage: (text) => carousel.screenModel.snackbar(text)
                }
            }
            Rectangle {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                width: 44
                height: 44
                radius: 22
                color: "#99000000"
                PlayControl {
                    anchors.centerIn: parent
                    filled: false
                    status: (carousel.screenModel.statusVersion, carousel.screenModel.statusOf(card.songId))
                    onClicked: carousel.screenModel.playSong(card.index)
                }
            }
        }
        AppLabel {
            anchors.top: cover.bottom
            anchors.topMargin: 8
            width: parent.width
            text: card.songName
            elide: Text.ElideRight
            font.pixelSize: 15
        }
        AppLabel {
            anchors.top: cover.bottom
            anchors.topMargin: 30
            width: parent.width
            text: card.artist
            elide: Text.ElideRight
            color: Theme.muted
        }
    }

    footer: Item {
        visible: carousel.screenModel.hasMore
        width: visible ? 120 : 0
        height: 180
        LoadMoreSpinner {
            anchors.centerIn: parent
            visible: carousel.screenModel.loadMoreError.length === 0
            screenModel: carousel.screenModel
            list: carousel
        }
        Column {
            anchors.centerIn: parent
            visible: carousel.screenModel.loadMoreError.length > 0
            spacing: 8
            AppLabel { width: 110; text: carousel.screenModel.loadMoreError; wrapMode: Text.Wrap; horizontalAlignment: Text.AlignHCenter }
            TextButton { text: "Retry"; onClicked: carousel.screenModel.loadMore() }
        }
    }
}
