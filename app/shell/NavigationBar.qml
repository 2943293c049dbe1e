import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// The bottom navigation bar with its three destinations; labels are always shown.
Rectangle {
    id: bar
    property int currentIndex: 0
    signal tabSelected(int index)

    implicitHeight: 64
    color: Theme.background

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.fieldBorder
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: [
                { label: "Home", icon: "home" },
                { label: "Library", icon: "library_music" },
                { label: "Playlists", icon: "queue_music" }
            ]
            delegate: AbstractButton {
                id: destination
                required property var modelData
                required property int index
                readonly property bool selected: bar.currentIndex === index

                Layout.fillWidth: true
                Layout.fillHeight: true
                Accessible.name: modelData.label
                focusPolicy: Qt.TabFocus
                onClicked: bar.tabSelected(index)
                Keys.onReturnPressed: bar.tabSelected(index)

                contentItem: Column {
                    anchors.centerIn: parent
                    spacing: 2
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64
                        height: 32
                        radius: 16
                        color: destination.selected ? Theme.secondaryContainer : "transparent"
                        Icon {
                            anchors.centerIn: parent
                            name: destination.modelData.icon
                            // The icon font has no outlined set: unselected icons are drawn dimmer.
                            color: destination.selected ? Theme.onSecondaryContainer : "#9AA0A6"
                        }
                    }
                    AppLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: destination.modelData.label
                        font.pixelSize: 12
                        color: destination.selected ? "white" : "#9AA0A6"
                    }
                }
                background: Rectangle {
                    color: destination.visualFocus ? "#1AFFFFFF" : "transparent"
                }
            }
        }
    }
}
