import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// The picked audio file: a note and the file's name, in a thin frame.
Rectangle {
    id: tile
    property string label
    width: parent ? parent.width : 200
    implicitHeight: 56
    radius: 10
    color: "transparent"
    border.color: Theme.fieldBorder

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        Icon { name: "music_note"; color: Theme.accent }
        AppLabel {
            Layout.fillWidth: true
            text: tile.label
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }
}
