import QtQuick
import QtQuick.Controls
import Orvane.App

// "Don't have an account? Sign Up!": the second part in the accent colour; a tap anywhere on the
// line acts.
AppLabel {
    id: link
    property string lead
    property string action
    signal activated()

    anchors.horizontalCenter: parent.horizontalCenter
    textFormat: Text.StyledText
    text: lead + "<font color=\"" + Theme.accent + "\">" + action + "</font>"
    color: "#BDBDBD"
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: lead + action
    Keys.onReturnPressed: activated()
    Keys.onSpacePressed: activated()

    TapHandler { onTapped: link.activated() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
