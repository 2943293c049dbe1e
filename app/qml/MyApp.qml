import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// The root view: the router's full-window screens (the shell is one of them) and the message
// line at the bottom. The dark theme applies whatever the system uses.
Item {
    id: root

    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.background
    Material.foreground: "white"

    NavigationViewModel { id: navigation }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    PageStack {
        anchors.fill: parent
        pages: navigation.router.pages
    }

    AppKeys { anchors.fill: parent }

    // Over the popups too: a message that comes while a sheet or dialog is open is still read.
    SnackbarHost {
        parent: Overlay.overlay
        z: 1000
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // Above the bottom navigation bar while it is shown.
        anchors.bottomMargin: navigation.router.shellShown ? 64 : 0
    }
}
