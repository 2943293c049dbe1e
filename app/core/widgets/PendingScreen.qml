import QtQuick
import QtQuick.Controls
import Orvane.App

// Stands in for screens that arrive with later features, with the title of their address.
ScreenScaffold {
    title: ({ "/library/downloads": "Downloads" })[routePath] || ""

    Label {
        anchors.centerIn: parent
        text: "Coming soon"
        color: "#9AA0A6"
    }
}
