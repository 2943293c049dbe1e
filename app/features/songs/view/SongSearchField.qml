import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvane.App

// The search field: the search runs once typing pauses (the view-model's timer), at once on Enter
// or when cleared. Escape clears it.
TextField {
    id: field
    required property var model

    placeholderText: "Search by song or artist"
    leftPadding: 44
    rightPadding: text.length > 0 ? 44 : 12
    selectByMouse: true
    Component.onCompleted: text = model.searchText

    onTextEdited: model.typeSearch(text)
    onAccepted: model.submitSearch(text)
    Keys.onEscapePressed: (event) => {
        if (text.length === 0) {
            event.accepted = false
            return
        }
        clear()
    }

    function clear() {
        text = ""
        model.submitSearch("")
    }

    Icon {
        name: "search"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.muted
    }
    ToolButton {
        visible: field.text.length > 0
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        ToolTip.text: "Clear"
        ToolTip.visible: hovered
        Accessible.name: "Clear"
        contentItem: Icon { name: "close"; size: 20 }
        onClicked: field.clear()
    }
}
