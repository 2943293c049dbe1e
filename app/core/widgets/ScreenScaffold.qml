import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// A screen with a top bar: its title, and the back arrow when there is a screen to go back to.
Page {
    id: scaffold
    property var routeExtra
    property string routeId
    property string routePath
    property bool showBackArrow: navigation.router.canPop

    NavigationViewModel { id: navigation }

    background: Rectangle { color: Theme.background }

    header: ToolBar {
        background: Rectangle { color: Theme.background }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                visible: scaffold.showBackArrow
                Accessible.name: "Back"
                contentItem: Icon { name: "arrow_back" }
                onClicked: navigation.router.back()
            }
            AppLabel {
                Layout.fillWidth: true
                leftPadding: scaffold.showBackArrow ? 0 : 16
                text: scaffold.title
                font.pixelSize: 20
                color: "white"
                elide: Text.ElideRight
            }
        }
    }
}
