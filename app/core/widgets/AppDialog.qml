import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// The frame of the application's modal dialogs: 360 wide, centred, over a dark veil. It draws its
// own background, as the menus do: the style's one needs shaders and vanished under the software
// renderer, leaving the text over whatever lay behind.
Dialog {
    id: dialog
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 360

    background: Rectangle {
        color: Material.dialogColor
        radius: 16
        border.color: Theme.fieldBorder
    }

    // The style's title is rich text; titles here hold names that come from other people.
    header: AppLabel {
        text: dialog.title
        visible: text.length > 0
        elide: Text.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
    }

    Overlay.modal: Rectangle { color: "#99000000" }
}
