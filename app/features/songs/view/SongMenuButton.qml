import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// "More": what this user may do with the song. Its messages go to the screen that shows it. The
// menu and its dialogs are made on the first press: a long list has one of these on every row.
ToolButton {
    id: button
    // Asked when the menu opens, so it always acts on the song's latest record.
    property var songOf: function() { return undefined }
    property color tint: "white"
    property var menuParts: null
    // On a playlist's screen: the menu offers "Remove from this playlist", which the screen does.
    property bool removableFromPlaylist: false
    signal message(string text)
    signal removeFromPlaylistChosen()

    ToolTip.text: "More"
    ToolTip.visible: hovered
    Accessible.name: "More"
    contentItem: Icon { name: "more_vert"; color: button.tint }
    onClicked: openMenu()
    function openMenu() {
        if (!menuParts)
            menuParts = menuPartsComponent.createObject(button, { overlay: Overlay.overlay })
        menuParts.model.removableFromPlaylist = button.removableFromPlaylist
        menuParts.model.song = button.songOf()
        menuParts.menu.popup(button, 0, button.height)
    }

    Component {
        id: menuPartsComponent
        // An item below the button, so the menu takes on the app's look from it.
        Item {
            id: parts
            property Item overlay
            readonly property SongMenuViewModel model: SongMenuViewModel {
                onSnackbar: (text) => button.message(text)
            }
            readonly property Menu menu: AppMenu {
                Repeater {
                    model: parts.model.items
                    MenuItem {
                        required property var modelData
                        text: modelData.label
                        Material.foreground: modelData.danger ? Theme.error : undefined
                        onTriggered: {
                            switch (modelData.action) {
                            case 0: parts.model.download(); break
                            case 1: parts.model.removeDownload(); break
                            case 2: parts.model.cancelDownload(); break
                            case 3: parts.addSheet.song = parts.model.song; parts.addSheet.open(); break
                            case 4: button.removeFromPlaylistChosen(); break
                            case 5: parts.editDialog.open(); break
                            case 6: parts.model.share(); break
                            case 7: parts.model.stopSharing(); break
                            case 8: parts.confirmDelete.open(); break
                            }
                        }
                    }
                }
            }
            readonly property EditSongDialog editDialog: EditSongDialog {
                parent: parts.overlay
                song: parts.model.song
                onSaved: (changes) => parts.model.saveChanges(changes)
            }
            readonly property AddToPlaylistSheet addSheet: AddToPlaylistSheet {
                parent: parts.overlay
                onMessage: (text) => button.message(text)
            }
            readonly property ConfirmDialog confirmDelete: ConfirmDialog {
                parent: parts.overlay
                title: "Delete \"" + parts.model.songName + "\"?"
                message: "The song is removed for everyone, including from favorites and playlists. This cannot be undone."
                confirmLabel: "Delete"
                onAnswered: (confirmed) => { if (confirmed) parts.model.remove() }
            }
        }
    }
}
