import QtQuick
import QtQuick.Controls
import Orvane.App

// A tab's first screen: its title and the way to the account settings.
ScreenScaffold {
    id: screen
    showBackArrow: false

    NavigationViewModel { id: tabNavigation }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.background }
        AppLabel {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: screen.title
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: "white"
        }
        ToolButton {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Account"
            contentItem: Icon { name: "account_circle" }
            onClicked: tabNavigation.router.push("/settings")
        }
    }
}
