import QtQuick
import QtQuick.Controls
import Orvane.App

// The frame of the sign-in screens: an empty top bar (back arrow when there is somewhere to go
// back to), the brand header and the content in a scrollable column at most 440 wide, or the
// progress indicator while busy.
ScreenScaffold {
    id: screen
    property bool busy: false
    default property alias form: body.content

    Flickable {
        anchors.fill: parent
        visible: !screen.busy
        contentHeight: column.implicitHeight + 64
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            y: 24
            width: parent.width
            spacing: 24

            BrandHeader { anchors.horizontalCenter: parent.horizontalCenter }

            ContentWidth {
                id: body
                maxWidth: 440
            }
        }
    }

    Loader {
        anchors.fill: parent
        visible: screen.busy
    }
}
