import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The root view. The screens arrive with the router; until then it shows the brand.
Item {
    id: root
    required property url assetFolder

    Material.theme: Material.Dark
    Material.accent: "#4FACFE"
    Material.primary: "#4FACFE"
    Material.background: "#121212"

    Rectangle {
        anchors.fill: parent
        color: "#121212"
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 72
            Layout.preferredHeight: 72
            source: root.assetFolder + "assets/branding/logo.png"
            sourceSize: Qt.size(144, 144)
            fillMode: Image.PreserveAspectFit
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Orvane Music"
            font.pixelSize: 28
            font.weight: Font.DemiBold
            color: "white"
        }
    }
}
