import QtQuick
import QtQuick.Controls
import Orvane.App

// The logo above the application's name, centred.
Column {
    spacing: 12

    BrandLogo {
        size: 72
        anchors.horizontalCenter: parent.horizontalCenter
    }
    AppLabel {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Orvane Music"
        font.pixelSize: 26
        font.weight: Font.DemiBold
        color: "white"
    }
}
