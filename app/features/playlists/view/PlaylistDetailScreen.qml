import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// One playlist: its covers and song count, Play and Shuffle, and its songs in order. A tap (or
// Enter) plays a song; Delete asks to take the selected one out of the playlist.
ScreenScaffold {
    id: screen
    title: detail.title

    PlaylistDetailViewModel {
        id: detail
        playlistId: screen.routeId
        onSnackbar: (text) => { if (screen.visible) Snackbars.show(text) }
    }
    NavigationViewModel { id: detailNavigation }

    // The song the confirmation acts on, by id: rows move when the playlist reloads.
    property string chosenSongId
    // The list has the keyboard whenever the screen shows, so the arrows and Enter work at once.
    onVisibleChanged: if (visible) rows.forceActiveFocus()
    Component.onCompleted: rows.forceActiveFocus()

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.background }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                Accessible.name: "Back"
                contentItem: Icon { name: "arrow_back" }
                onClicked: detailNavigation.router.pop()
            }
            AppLabel { Layout.fillWidth: true; text: screen.title; font.pixelSize: 20; elide: Text.ElideRight }
            PlaylistMenu {
                visible: detail.hasValue
                shared: detail.isShared
                deleteLabel: "Delete playlist"
                onRenameChosen: { renameDialog.initial = detail.title; renameDialog.open() }
                onShareChosen: detail.share()
                onStopSharingChosen: detail.stopSharing()
                onDeleteChosen: { confirmDelete.title = "Delete \"" + detail.title + "\"?"; confirmDelete.open() }
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: detail.state === "data" ? 2 : detail.state === "error" ? 1 : 0

        Loader {}

        ColumnLayout {
            Item { Layout.fillHeight: true }
            AppLabel { Layout.fillWidth: true; Layout.margins: 16; text: detail.errorText; wrapMode: Text.Wrap; horizontalAlignment: Text.AlignHCenter }
            TextButton { Layout.alignment: Qt.AlignHCenter; text: "Retry"; onClicked: detail.refresh() }
            Item { Layout.fillHeight: true }
        }

        ListView {
            id: rows
            clip: true
            model: detail.songs
            reuseItems: true
            keyNavigationEnabled: true
            focus: true
            // Short lists can be pulled to refresh too.
            boundsBehavior: Flickable.DragOverBounds
            flickableDirection: Flickable.VerticalFlick
            onDragEnded: if (contentY < -80) detail.refresh()
            Keys.onReturnPressed: detail.play(currentIndex)
            Keys.onEnterPressed: detail.play(currentIndex)
            Keys.onDeletePressed: if (currentItem) screen.askToRemove(currentItem.songId, currentItem.songName)

            header: ColumnLayout {
                width: Math.min(rows.width, 800)
                x: (rows.width - width) / 2
                spacing: 12
                PlaylistCover { Layout.alignment: Qt.AlignHCenter; Layout.topMargin: 16; covers: detail.covers; size: 160 }
                AppLabel { Layout.alignment: Qt.AlignHCenter; text: detail.songCountText; color: Theme.muted }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 12
                    Button { text: "Play"; font.capitalization: Font.MixedCase; highlighted: true; enabled: detail.songs.count > 0; onClicked: detail.playAll() }
                    Button { text: "Shuffle"; font.capitalization: Font.MixedCase; flat: true; enabled: detail.songs.count > 0; onClicked: detail.shuffle() }
                    Button {
                        objectName: "savePlaylist"
                        text: detail.savingPlaylist ? detail.savingText : "Download playlist"
                        font.capitalization: Font.MixedCase
                        flat: true
                        enabled: detail.songs.count > 0 && !detail.savingPlaylist
                        onClicked: detail.downloadPlaylist()
                    }
                    ToolButton {
                        visible: detail.savingPlaylist
                        ToolTip.text: "Stop downloading"; ToolTip.visible: hovered; Accessible.name: "Stop downloading"
                        contentItem: Icon { name: "close" }
                        onClicked: detail.cancelPlaylistDownload()
                    }
                }
                AppLabel {
                    visible: detail.songs.count === 0
                    Layout.fillWidth: true
                    Layout.margins: 16
                    text: "No songs yet. Use the ⋮ menu on any song and choose \"Add to playlist\"."
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.muted
                }
                Item { Layout.preferredHeight: 8 }
            }

            delegate: ItemDelegate {
                id: row
                required property int index
                required property string songId
                required property string songName
                required property string artist
                required property string thumbnailUrl
                required property color songColor
                required property bool isFavorite
                readonly property bool isCurrent: songId === detail.currentId
                width: Math.min(ListView.view.width, 800)
                x: (ListView.view.width - width) / 2
                highlighted: isCurrent || ListView.isCurrentItem && ListView.view.activeFocus
                onClicked: detail.play(index)
                contentItem: RowLayout {
                    spacing: 12
                    SongCover { Layout.preferredWidth: 56; Layout.preferredHeight: 56; radius: 4; source: row.thumbnailUrl; songColor: row.songColor }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppLabel { Layout.fillWidth: true; text: row.songName; elide: Text.ElideRight; font.pixelSize: 16 }
                        AppLabel { Layout.fillWidth: true; text: row.artist; elide: Text.ElideRight; color: Theme.muted; font.pixelSize: 13 }
                    }
                    Icon { visible: row.isCurrent && detail.currentPlays; name: "equalizer"; color: Theme.accent }
                    FavoriteButton { favorite: row.isFavorite; onClicked: detail.toggleFavorite(row.index) }
                    SongMenuButton {
                        songOf: () => detail.songAt(row.index)
                        removableFromPlaylist: true
                        onMessage: (text) => detail.snackbar(text)
                        onRemoveFromPlaylistChosen: screen.askToRemove(row.songId, row.songName)
                    }
                }
            }
        }
    }

    function askToRemove(songId, songName) {
        chosenSongId = songId
        confirmRemove.title = "Remove \"" + songName + "\" from this playlist?"
        confirmRemove.open()
    }

    NameDialog {
        id: renameDialog
        parent: Overlay.overlay
        title: "Rename playlist"
        actionLabel: "Save"
        onAnswered: (name) => { if (name.length > 0) detail.rename(name) }
    }
    ConfirmDialog {
        id: confirmDelete
        parent: Overlay.overlay
        message: "The songs stay; only the playlist is removed."
        confirmLabel: "Delete"
        onAnswered: (confirmed) => { if (confirmed) detail.remove() }
    }
    ConfirmDialog {
        id: confirmRemove
        parent: Overlay.overlay
        message: "The song stays in your library."
        confirmLabel: "Remove"
        onAnswered: (confirmed) => { if (confirmed) detail.removeSong(screen.chosenSongId) }
    }
}
