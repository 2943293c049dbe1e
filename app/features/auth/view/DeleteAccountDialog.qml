import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// Deletes the account after the password is given: closes with true once deleted.
AppDialog {
    id: dialog
    signal answered(bool deleted)

    title: "Delete your account?"
    closePolicy: model.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    property bool deleted: false

    DeleteAccountDialogModel {
        id: model
        onFinished: (done) => { dialog.deleted = done; dialog.close() }
    }

    onOpened: {
        model.reset()
        deleted = false
        password.clear()
        password.focusField()
    }
    onClosed: answered(deleted)

    Column {
        width: parent.width
        spacing: 12
        AppLabel {
            width: parent.width
            wrapMode: Text.Wrap
            text: "This deletes your account, the songs you uploaded (for everyone), your playlists and your favorites. It cannot be undone."
        }
        CustomField {
            id: password
            hint: "Your password"
            obscure: true
            onAccepted: model.submit(password.text)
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
            text: "Cancel"
            enabled: !model.busy
            onClicked: dialog.close()
        }
        TextButton {
            enabled: !model.busy
            text: model.busy ? "" : "Delete forever"
            Material.foreground: Theme.error
            onClicked: model.submit(password.text)
            BusyIndicator {
                anchors.centerIn: parent
                visible: model.busy
                running: visible
                implicitWidth: 20
                implicitHeight: 20
            }
        }
    }
}
