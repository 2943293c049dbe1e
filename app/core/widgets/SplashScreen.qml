import QtQuick
import QtQuick.Controls
import Orvane.App

// Shown while the saved session is checked: the logo, the name and a small progress indicator,
// coming in with one 600 ms ease-out-back animation (scale 0.85 → 1, opacity following).
Rectangle {
    id: splash
    property var routeExtra
    property string routeId
    property string routePath
    property real progress: 0

    color: Theme.background

    NumberAnimation on progress {
        from: 0
        to: 1
        duration: 600
        easing.type: Easing.OutBack
        running: true
    }

    Column {
        anchors.centerIn: parent
        spacing: 20
        scale: 0.85 + 0.15 * splash.progress
        opacity: Math.min(1, Math.max(0, splash.progress))

        BrandHeader { anchors.horizontalCenter: parent.horizontalCenter }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 28
            implicitHeight: 28
            running: true
        }
    }
}
