import QtQuick
import QtQuick.Controls

// A circular progress indicator centred in the available space.
Item {
    BusyIndicator {
        anchors.centerIn: parent
        running: true
    }
}
