import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// One song of a list: cover, name, artist (and date on Home), the heart, play and the menu.
ItemDelegate {
    id: row
    required property int index
    required property string songId
    required property string songName
    required property string artist
    required property string thumbnailUrl
    required property color songColor
    required property bool isFavorite
    required property var createdAt
    required property var screenModel
    property bool selected: false

    width: ListView.view ? ListView.view.width : implicitWidth
    highlighted: selected || ListView.isCurrentItem && ListView.view.activeFocus
    onClicked: screenModel.openSong(index)
    function openMenu() { songMenu.openMenu() }

    contentItem: RowLayout {
        spacing: 12
        SongCover {
            Layout.preferredWidth: screenModel.library ? 56 : 48
            Layout.preferredHeight: Layout.preferredWidth
            radius: 4
            source: row.thumbnailUrl
            songColor: row.songColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                Layout.fillWidth: true
                text: row.songName
                elide: Text.ElideRight
                font.pixelSize: 15
            }
            AppLabel {
                Layout.fillWidth: true
                text: screenModel.library ? row.artist : row.artist + " · " + Format.date(row.createdAt)
                elide: Text.ElideRight
                color: Theme.muted
                font.pixelSize: 13
            }
        }
        FavoriteButton {
            favorite: row.isFavorite
            onClicked: screenModel.toggleFavorite(row.index)
        }
        PlayControl {
            status: (screenModel.statusVersion, screenModel.statusOf(row.songId))
            tint: row.songColor
            onClicked: screenModel.playSong(row.index)
        }
        SongMenuButton {
            id: songMenu
            songOf: () => row.screenModel.songAt(row.index)
            onMessage: (text) => row.screenModel.snackbar(text)
        }
    }
}
