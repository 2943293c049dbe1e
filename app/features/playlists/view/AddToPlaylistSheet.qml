import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// Adds one song to a playlist, or to a new one; closes at once and says how it went.
BottomSheet {
    id: sheet
    property alias song: adding.song
    signal message(string text)
    highestHeight: 0.7

    AddToPlaylistViewModel {
        id: adding
        onSnackbar: (text) => sheet.message(text)
    }

    Flickable {
        width: parent.width
        height: parent.height
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0
        AppLabel { Layout.leftMargin: 16; Layout.bottomMargin: 8; text: "Add to playlist"; font.pixelSize: 20; font.weight: Font.DemiBold }
        ItemDelegate {
            Layout.fillWidth: true
            contentItem: RowLayout {
                spacing: 16
                Icon { name: "add_circle"; size: 32; color: Theme.accent }
                AppLabel { Layout.fillWidth: true; text: "New playlist" }
            }
            onClicked: createDialog.open()
        }
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: adding.listState === "loading"; running: visible }
        AppLabel {
            visible: adding.listState === "error"
            Layout.fillWidth: true
            Layout.margins: 16
            text: adding.errorText
            wrapMode: Text.Wrap
        }
        Repeater {
            model: adding.playlists
            ItemDelegate {
                id: playlistRow
                required property int index
                required property string name
                required property string songCountText
                required property var covers
                Layout.fillWidth: true
                contentItem: RowLayout {
                    spacing: 16
                    PlaylistCover { covers: playlistRow.covers; size: 48 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        AppLabel { Layout.fillWidth: true; text: playlistRow.name; elide: Text.ElideRight }
                        AppLabel { text: playlistRow.songCountText; color: Theme.muted; font.pixelSize: 13 }
                    }
                }
                onClicked: { sheet.close(); adding.add(index) }
            }
        }
        Item { Layout.preferredHeight: 16 }
    }
    }

    NameDialog {
        id: createDialog
        parent: Overlay.overlay
        title: "New playlist"
        actionLabel: "Create"
        onAnswered: (name) => {
            if (name.length === 0 || !sheet.opened)
                return
            sheet.close()
            adding.createAndAdd(name)
        }
    }
}
