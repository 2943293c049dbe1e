import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// "Upload New Song": the way to add a song from the end of the library.
ItemDelegate {
    NavigationViewModel { id: uploadNavigation }
    width: ListView.view ? ListView.view.width : implicitWidth
    onClicked: uploadNavigation.router.push("/upload")
    contentItem: RowLayout {
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: Theme.secondaryContainer
            Icon { anchors.centerIn: parent; name: "add" }
        }
        AppLabel { Layout.fillWidth: true; text: "Upload New Song"; font.pixelSize: 15 }
    }
}
