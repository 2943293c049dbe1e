import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// The Playlists tab: every playlist of the account with its covers; create, rename, share and
// delete them; a tap (or Enter) opens one.
ScreenScaffold {
    id: screen
    showBackArrow: false
    title: "Playlists"

    PlaylistsScreenViewModel {
        id: screenModel
        onSnackbar: (text) => { if (screen.visible) Snackbars.show(text) }
    }

    // The playlist a dialog acts on, by id and the name it showed: rows move when the list reloads.
    property string chosenId
    property string chosenName
    // The list has the keyboard whenever the screen shows, so the arrows and Enter work at once.
    onVisibleChanged: if (visible) rows.forceActiveFocus()
    Component.onCompleted: rows.forceActiveFocus()

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.background }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            AppLabel { Layout.fillWidth: true; text: screen.title; font.pixelSize: 22; font.weight: Font.DemiBold }
            ToolButton {
                ToolTip.text: "Refresh"; ToolTip.visible: hovered; Accessible.name: "Refresh"
                contentItem: Icon { name: "refresh" }
                onClicked: screenModel.refresh()
            }
            ToolButton {
                ToolTip.text: "New playlist"; ToolTip.visible: hovered; Accessible.name: "New playlist"
                contentItem: Icon { name: "add" }
                onClicked: createDialog.open()
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: screenModel.listState === "loading" ? 0
                    : screenModel.listState === "error" ? 1
                    : screenModel.playlists.count === 0 ? 2 : 3

        Loader {}

        ColumnLayout {
            Item { Layout.fillHeight: true }
            AppLabel { Layout.fillWidth: true; Layout.margins: 16; text: screenModel.errorText; wrapMode: Text.Wrap; horizontalAlignment: Text.AlignHCenter }
            TextButton { Layout.alignment: Qt.AlignHCenter; text: "Retry"; onClicked: screenModel.refresh() }
            Item { Layout.fillHeight: true }
        }

        Item {
            Column {
                anchors.centerIn: parent
                spacing: 8
                AppLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "No playlists yet."; color: Theme.muted }
                Button { anchors.horizontalCenter: parent.horizontalCenter; text: "Create a playlist"; font.capitalization: Font.MixedCase; highlighted: true; onClicked: createDialog.open() }
            }
        }

        ListView {
            id: rows
            clip: true
            model: screenModel.playlists
            keyNavigationEnabled: true
            focus: true
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -80) screenModel.refresh()
            Keys.onReturnPressed: screenModel.open(currentIndex)
            Keys.onEnterPressed: screenModel.open(currentIndex)
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string playlistId
                required property string name
                required property string songCountText
                required property var covers
                required property bool isShared
                width: Math.min(ListView.view.width, 800)
                x: (ListView.view.width - width) / 2
                highlighted: ListView.isCurrentItem && ListView.view.activeFocus
                onClicked: screenModel.open(index)
                contentItem: RowLayout {
                    spacing: 12
                    PlaylistCover { covers: row.covers; size: 56 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppLabel { Layout.fillWidth: true; text: row.name; elide: Text.ElideRight; font.pixelSize: 16 }
                        AppLabel { Layout.fillWidth: true; text: row.songCountText; color: Theme.muted; font.pixelSize: 13 }
                    }
                    PlaylistMenu {
                        shared: row.isShared
                        onRenameChosen: { screen.chosenId = row.playlistId; screen.chosenName = row.name; renameDialog.initial = row.name; renameDialog.open() }
                        onShareChosen: screenModel.share(row.index)
                        onStopSharingChosen: screenModel.stopSharing(row.index)
                        onDeleteChosen: { screen.chosenId = row.playlistId; screen.chosenName = row.name; confirmDelete.title = "Delete \"" + row.name + "\"?"; confirmDelete.open() }
                    }
                }
            }
        }
    }

    NameDialog {
        id: createDialog
        parent: Overlay.overlay
        title: "New playlist"
        actionLabel: "Create"
        onAnswered: (name) => { if (name.length > 0) screenModel.create(name) }
    }
    NameDialog {
        id: renameDialog
        parent: Overlay.overlay
        title: "Rename playlist"
        actionLabel: "Save"
        onAnswered: (name) => { if (name.length > 0) screenModel.rename(screen.chosenId, screen.chosenName, name) }
    }
    ConfirmDialog {
        id: confirmDelete
        parent: Overlay.overlay
        message: "The songs stay; only the playlist is removed."
        confirmLabel: "Delete"
        onAnswered: (confirmed) => { if (confirmed) screenModel.remove(screen.chosenId) }
    }
}
