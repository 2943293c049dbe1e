import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// The frame of the main screens: the selected tab's stack, then the mini player and the bottom
// navigation bar. The three tab stacks stay side by side, so each keeps its screens and state.
Item {
    id: shell
    property var routeExtra
    property string routeId
    property string routePath

    NavigationViewModel { id: navigation }
    // Its only messages are playback failures, said whatever screen covers the shell.
    ShellViewModel { onSnackbar: (text) => Snackbars.show(text) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Repeater {
                model: 3
                delegate: PageStack {
                    required property int index
                    anchors.fill: parent
                    visible: navigation.router.currentTab === index
                    pages: navigation.router.tabPages(index)
                }
            }
        }

        MusicSlab {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }

        NavigationBar {
            Layout.fillWidth: true
            currentIndex: navigation.router.currentTab
            onTabSelected: (index) => navigation.selectTab(index)
        }
    }
}
