import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// "More": what this user may do with the song. Its messages go to the screen that shows it.
ToolButton {
    id: button
    // Asked when the menu opens, so it always acts on the song's latest record.
    property var songOf: function() { return undefined }
    property color tint: "white"
    signal message(string text)

    ToolTip.text: "More"
    ToolTip.visible: hovered
    Accessible.name: "More"
    contentItem: Icon { name: "more_vert"; color: button.tint }
    onClicked: openMenu()
    function openMenu() {
        menuModel.song = button.songOf()
        menu.popup(button, 0, button.height)
    }

    SongMenuViewModel {
        id: menuModel
        onSnackbar: (text) => button.message(text)
    }

    Menu {
        id: menu
        Repeater {
            model: menuModel.items
            MenuItem {
                required property var modelData
                text: modelData.label
                Material.foreground: modelData.danger ? Theme.error : undefined
                onTriggered: {
                    switch (modelData.action) {
                    case 5: editDialog.open(); break
                    case 6: menuModel.share(); break
                    case 7: menuModel.stopSharing(); break
                    case 8: confirmDelete.open(); break
                    }
                }
            }
        }
    }

    EditSongDialog {
        id: editDialog
        parent: Overlay.overlay
        song: menuModel.song
        onSaved: (changes) => menuModel.saveChanges(changes)
    }

    ConfirmDialog {
        id: confirmDelete
        parent: Overlay.overlay
        title: "Delete \"" + menuModel.songName + "\"?"
        message: "The song is removed for everyone, including from favorites and playlists. This cannot be undone."
        confirmLabel: "Delete"
        onAnswered: (confirmed) => { if (confirmed) menuModel.remove() }
    }
}
