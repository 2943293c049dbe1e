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
        // The overlay exists once the root is in its window.
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        // Above the bottom navigation bar while it is shown.
        anchors.bottomMargin: navigation.router.shellShown ? 64 : 0
    }
}
