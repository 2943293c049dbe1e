import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// "More" of a playlist: rename, copy or end its link, delete. The screen does the work.
ToolButton {
    id: button
    property bool shared: false
    property string deleteLabel: "Delete"
    signal renameChosen()
    signal shareChosen()
    signal stopSharingChosen()
    signal deleteChosen()

    ToolTip.text: "More"
    ToolTip.visible: hovered
    Accessible.name: "More"
    contentItem: Icon { name: "more_vert" }
    onClicked: menu.popup(button, 0, button.height)

    AppMenu {
        id: menu
        MenuItem { text: "Rename"; onTriggered: button.renameChosen() }
        MenuItem { text: "Copy share link"; onTriggered: button.shareChosen() }
        MenuItem { text: "Stop sharing"; visible: button.shared; height: visible ? implicitHeight : 0; onTriggered: button.stopSharingChosen() }
        MenuItem { text: button.deleteLabel; Material.foreground: Theme.error; onTriggered: button.deleteChosen() }
    }
}
