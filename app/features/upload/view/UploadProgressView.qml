import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// What the upload screen shows while a song goes up: what is happening, how far, and a way out
// while the audio is still being sent.
ColumnLayout {
    id: view
    property string title
    property bool indeterminate: true
    property real value: 0
    property string percentText: " "
    property bool cancellable: true
    signal cancelled()

    width: Math.min(parent ? parent.width - 32 : 420, 420)
    spacing: 16

    AppLabel {
        Layout.fillWidth: true
        text: view.title
        font.pixelSize: 22
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    ProgressBar {
        Layout.fillWidth: true
        indeterminate: view.indeterminate
        value: view.value
    }
    AppLabel {
        Layout.alignment: Qt.AlignHCenter
        text: view.percentText
        color: Theme.muted
    }
    Button {
        objectName: "cancelUpload"
        Layout.alignment: Qt.AlignHCenter
        visible: view.cancellable
        text: "Cancel"
        flat: true
        font.capitalization: Font.MixedCase
        onClicked: view.cancelled()
        background: Rectangle {
            implicitHeight: 40
            implicitWidth: 96
            radius: 20
            color: "transparent"
            border.color: Theme.fieldBorder
        }
    }
}
