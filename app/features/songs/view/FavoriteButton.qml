import QtQuick
import QtQuick.Controls
import Orvane.App

// The heart of a song: outlined when it is not a favourite, filled when it is.
ToolButton {
    property bool favorite
    property color tint: "white"
    property color favoriteTint: Theme.error

    ToolTip.text: favorite ? "Remove from favorites" : "Add to favorites"
    ToolTip.visible: hovered
    Accessible.name: ToolTip.text
    contentItem: Icon {
        name: parent.favorite ? "favorite" : "favorite_border"
        color: parent.favorite ? parent.favoriteTint : parent.tint
    }
}
