import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Orvane.App

// The large action button of the sign-in screens: a blue gradient from the bottom left to the
// top right, with its label in white.
Button {
    id: button
    width: parent ? parent.width : implicitWidth
    implicitHeight: 52
    Keys.onReturnPressed: clicked()

    contentItem: AppLabel {
        text: button.text
        color: "white"
        font.pixelSize: 16
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Shape {
        id: shape
        implicitHeight: 52
        layer.enabled: true
        layer.samples: 4
        opacity: button.down ? 0.85 : 1
        ShapePath {
            strokeWidth: button.visualFocus ? 2 : 0
            strokeColor: button.visualFocus ? "white" : "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: shape.height
                x2: shape.width; y2: 0
                GradientStop { position: 0; color: Theme.gradientStart }
                GradientStop { position: 1; color: Theme.gradientEnd }
            }
            startX: 12; startY: 0
            PathLine { x: shape.width - 12; y: 0 }
            PathArc { x: shape.width; y: 12; radiusX: 12; radiusY: 12 }
            PathLine { x: shape.width; y: shape.height - 12 }
            PathArc { x: shape.width - 12; y: shape.height; radiusX: 12; radiusY: 12 }
            PathLine { x: 12; y: shape.height }
            PathArc { x: 0; y: shape.height - 12; radiusX: 12; radiusY: 12 }
            PathLine { x: 0; y: 12 }
            PathArc { x: 12; y: 0; radiusX: 12; radiusY: 12 }
        }
    }
}
