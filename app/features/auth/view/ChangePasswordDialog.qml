import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// Changes the password: closes with true once changed; Cancel and every other way give false.
AppDialog {
    id: dialog
    signal answered(bool changed)

    title: "Change password"
    closePolicy: model.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    property bool changed: false

    ChangePasswordDialogModel {
        id: model
        onFinished: (done) => { dialog.changed = done; dialog.close() }
    }

    onOpened: {
        model.reset()
        changed = false
        current.clear()
        next.clear()
        repeat.clear()
        current.focusField()
    }
    onClosed: answered(changed)

    function submit() { model.submit(current.text, next.text, repeat.text) }

    Column {
        width: parent.width
        spacing: 12
        CustomField { id: current; hint: "Current password"; obscure: true; error: model.currentError; onAccepted: next.focusField() }
        CustomField { id: next; hint: "New password"; obscure: true; error: model.newError; onAccepted: repeat.focusField() }
        CustomField { id: repeat; hint: "Repeat the new password"; obscure: true; error: model.repeatError; onAccepted: dialog.submit() }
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
            text: model.busy ? "" : "Change"
            onClicked: dialog.submit()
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
