import QtQuick

// Places its content at the top centre, at most maxWidth wide; as tall as the content.
Item {
    id: frame
    property real maxWidth: 440
    default property alias content: column.data

    implicitHeight: column.implicitHeight
    width: parent ? parent.width : 0

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(frame.width, frame.maxWidth)
        spacing: 16
    }
}
