import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// Asks for a name (at most 100 characters). The action and Enter submit the trimmed name; a blank
// name keeps the dialog open. Cancel and every other way of closing give no name.
AppDialog {
    id: dialog
    property string actionLabel
    property string initial
    signal answered(string name)  // empty: no name

    property string chosenName

    function submit() {
        const name = FieldRules.acceptName(field.text)
        if (name.length === 0)
            return
        chosenName = name
        close()
    }

    onOpened: {
        chosenName = ""
        field.text = initial
        field.focusField()
    }
    onClosed: answered(chosenName)

    CustomField {
        id: field
        width: parent.width
        hint: "Name"
        maximumLength: FieldRules.maxNameLength
        onAccepted: dialog.submit()
    }

    footer: DialogButtonBox {
        TextButton {
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        TextButton {
            text: dialog.actionLabel
            onClicked: dialog.submit()
        }
    }
}
