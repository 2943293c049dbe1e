import QtQuick
import QtQuick.Shapes

// A colour wheel: hue around the circle, saturation from the centre out, full brightness. A
// press or drag picks the colour under the pointer.
Item {
    id: wheel
    property color color: "#9e9e9e"
    signal picked(color chosen)

    implicitWidth: 200
    implicitHeight: 200
    readonly property real radius: Math.min(width, height) / 2

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillGradient: ConicalGradient {
                centerX: wheel.width / 2
                centerY: wheel.height / 2
                angle: 0
                // Hue grows counter-clockwise from the right, as picking reads it.
                GradientStop { position: 0.0; color: Qt.hsva(0, 1, 1, 1) }
                GradientStop { position: 1 / 6; color: Qt.hsva(1 / 6, 1, 1, 1) }
                GradientStop { position: 2 / 6; color: Qt.hsva(2 / 6, 1, 1, 1) }
                GradientStop { position: 3 / 6; color: Qt.hsva(3 / 6, 1, 1, 1) }
                GradientStop { position: 4 / 6; color: Qt.hsva(4 / 6, 1, 1, 1) }
                GradientStop { position: 5 / 6; color: Qt.hsva(5 / 6, 1, 1, 1) }
                GradientStop { position: 1.0; color: Qt.hsva(0, 1, 1, 1) }
            }
            PathAngleArc {
                centerX: wheel.width / 2
                centerY: wheel.height / 2
                radiusX: wheel.radius
                radiusY: wheel.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: wheel.width / 2
                centerY: wheel.height / 2
                centerRadius: wheel.radius
                focalX: centerX
                focalY: centerY
                GradientStop { position: 0.0; color: "white" }
                GradientStop { position: 1.0; color: "transparent" }
            }
            PathAngleArc {
                centerX: wheel.width / 2
                centerY: wheel.height / 2
                radiusX: wheel.radius
                radiusY: wheel.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
    }

    // The chosen colour, at its place on the wheel.
    Rectangle {
        readonly property real angle: wheel.color.hsvHue * 2 * Math.PI
        x: wheel.width / 2 + Math.cos(angle) * wheel.color.hsvSaturation * wheel.radius - width / 2
        y: wheel.height / 2 - Math.sin(angle) * wheel.color.hsvSaturation * wheel.radius - height / 2
        width: 20
        height: 20
        radius: 10
        color: wheel.color
        border.color: "white"
        border.width: 2
    }

    MouseArea {
        anchors.fill: parent
        function pick(mouse) {
            const dx = mouse.x - wheel.width / 2
            const dy = wheel.height / 2 - mouse.y
            const distance = Math.sqrt(dx * dx + dy * dy)
            let hue = Math.atan2(dy, dx) / (2 * Math.PI)
            if (hue < 0) hue += 1
            wheel.color = Qt.hsva(hue, Math.min(1, distance / wheel.radius), 1, 1)
            wheel.picked(wheel.color)
        }
        onPressed: (mouse) => pick(mouse)
        onPositionChanged: (mouse) => { if (pressed) pick(mouse) }
    }
}
