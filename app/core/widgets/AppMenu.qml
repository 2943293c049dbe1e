import QtQuick
import QtQuick.Controls
import Orvane.App

// A menu in the app's look. It draws its own background: the style's shadow effect needs shaders,
// and under the software renderer the style's background vanished.
Menu {
    background: Rectangle {
        implicitWidth: 200
        color: Theme.surface
        radius: 4
        border.color: Theme.fieldBorder
    }
}
