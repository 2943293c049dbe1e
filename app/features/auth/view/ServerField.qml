import QtQuick
import QtQuick.Controls
import Orvane.App

// The server's address on the sign-in screens: the one typed on the screen before, else the one of
// the last sign-in, to start with; the model's verdict after a try, and a note while the address
// would send the login unencrypted.
Column {
    id: field
    required property var model  // the screen's view-model (login or sign-up)
    property alias text: input.text
    signal accepted()

    spacing: 4
    width: parent ? parent.width : 200

    // The field is filled from the start, so its hint would never show: it says what it is here.
    AppLabel {
        text: "Server"
        color: Theme.muted
        font.pixelSize: 12
        leftPadding: 12
    }
    CustomField {
        id: input
        hint: "Server"
        error: field.model.serverError
        onAccepted: field.accepted()
        onTextChanged: field.model.keepServer(text)
        Component.onCompleted: text = field.model.server
    }
    AppLabel {
        readonly property string note: field.model.serverNote(input.text)
        visible: note.length > 0
        text: note
        color: Theme.muted
        font.pixelSize: 12
        leftPadding: 12
        width: parent.width
        wrapMode: Text.Wrap
    }
}
