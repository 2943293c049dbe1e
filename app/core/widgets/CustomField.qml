import QtQuick
import QtQuick.Controls
import Orvane.App

// An outlined text field that shows its hint while empty, and the message of its last validation
// underneath. Enter submits the form around it.
Column {
    id: field
    property string hint
    property alias text: input.text
    property alias maximumLength: input.maximumLength
    property bool obscure: false
    property bool readOnly: false
    property string error
    signal accepted()
    signal tapped()

    spacing: 4
    width: parent ? parent.width : 200

    function clear() { input.clear() }
    function focusField() { input.forceActiveFocus() }

    TextField {
        id: input
        width: parent.width
        placeholderText: field.hint
        echoMode: field.obscure ? TextInput.Password : TextInput.Normal
        readOnly: field.readOnly
        color: "white"
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        Accessible.name: field.hint
        onAccepted: field.readOnly ? field.tapped() : field.accepted()
        // A read-only field stands for a choice made elsewhere: Enter or Space opens it too.
        Keys.onSpacePressed: (event) => { if (field.readOnly) field.tapped(); else event.accepted = false }
        background: Rectangle {
            radius: 10
            color: "transparent"
            border.width: input.activeFocus ? 2 : 1
            border.color: field.error.length > 0 ? Theme.error
                                                 : input.activeFocus ? Theme.accent : Theme.fieldBorder
        }
        TapHandler {
            enabled: field.readOnly
            onTapped: field.tapped()
        }
    }
    AppLabel {
        visible: field.error.length > 0
        text: field.error
        color: Theme.error
        font.pixelSize: 12
        leftPadding: 12
        width: parent.width
        wrapMode: Text.Wrap
    }
}
