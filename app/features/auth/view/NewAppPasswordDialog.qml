import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// Makes a password for another app: asks a name, then shows the password this once, with a copy
// button and the address to type into the other app.
AppDialog {
    id: dialog
    signal answered(bool made)

    title: model.password.length > 0 ? "Your new password" : "New password for another app"
    closePolicy: model.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    NewAppPasswordDialogModel { id: model }

    onOpened: {
        model.reset()
        name.clear()
        name.focusField()
    }
    onClosed: {
        answered(model.password.length > 0)
        model.forget()
    }

    Column {
        width: parent.width
        spacing: 12
        AppLabel {
            visible: model.password.length === 0
            width: parent.width
            wrapMode: Text.Wrap
            text: "Music apps on your phone or another computer sign in with a password of their own, never your account password. Name it after the app or device."
        }
        CustomField {
            id: name
            visible: model.password.length === 0
            hint: "Name, such as \"Phone\""
            onAccepted: model.submit(name.text)
        }
        AppLabel {
            visible: model.password.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: "Type this into the other app now: it is shown only this once."
        }
        AppLabel {
            objectName: "newAppPassword"
            visible: model.password.length > 0
            width: parent.width
            text: model.password
            font.family: "monospace"
            font.pixelSize: 20
            horizontalAlignment: Text.AlignHCenter
        }
        AppLabel {
            visible: model.password.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            color: Theme.muted
            text: "Server address: " + model.serverAddress + "\nUser name: your account's email address"
        }
        AppLabel {
            visible: model.error.length > 0
            width: parent.width
            text: model.error
            color: Theme.error
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        TextButton {
            visible: model.password.length === 0
            text: "Cancel"
            enabled: !model.busy
            onClicked: dialog.close()
        }
        TextButton {
            visible: model.password.length === 0
            enabled: !model.busy
            text: model.busy ? "" : "Make password"
            onClicked: model.submit(name.text)
            BusyIndicator {
                anchors.centerIn: parent
                visible: model.busy
                running: visible
                implicitWidth: 20
                implicitHeight: 20
            }
        }
        TextButton {
            visible: model.password.length > 0
            text: "Copy"
            onClicked: model.copyPassword()
        }
        TextButton {
            visible: model.password.length > 0
            text: "Done"
            onClicked: dialog.close()
        }
    }
}
