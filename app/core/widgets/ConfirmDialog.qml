import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// Asks to confirm an action: "Cancel" gives false, the confirm action (in the error colour)
// true; any other way of closing gives false.
AppDialog {
    id: dialog
    property string message
    property string confirmLabel
    signal answered(bool confirmed)

    property bool confirmed: false

    onOpened: confirmed = false
    onClosed: answered(confirmed)

    AppLabel {
        width: parent.width
        text: dialog.message
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        TextButton {
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        TextButton {
            text: dialog.confirmLabel
            Material.foreground: Theme.error
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            onClicked: dialog.confirmed = true
        }
    }
}
