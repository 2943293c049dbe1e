import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// The frame of the application's modal dialogs: 360 wide, centred, over a dark veil. It draws its
// own background, as the menus do: the style's one needs shaders and vanished under the software
// renderer, leaving the text over whatever lay behind.
Dialog {
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 360

    background: Rectangle {
        color: Material.dialogColor
        radius: 16
        border.color: Theme.fieldBorder
    }

    Overlay.modal: Rectangle { color: "#99000000" }
}
