import QtQuick
import Orvane.App

// A Material icon by name, from the icon font.
Text {
    textFormat: Text.PlainText
    property string name
    property int size: 24

    text: name
    font.family: Theme.iconFont
    font.pixelSize: size
    color: "white"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
