import QtQuick
import QtQuick.Shapes
import Orvane.App

// The equaliser's response as set, preamp included: a logarithmic frequency axis from 20 Hz to
// 20 kHz, gain from -18 to +18 dB with the 0 dB line marked.
Item {
    id: plot

    // Each: x (0..1), y (dB).
    property var points: []
    readonly property real range: 18

    function yFor(db) {
        const clamped = Math.max(-range, Math.min(range, db))
        return height / 2 - clamped / range * (height / 2)
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.color: Theme.fieldBorder
    }
    // Decades at 100 Hz, 1 kHz and 10 kHz.
    Repeater {
        model: [{ at: Math.log(5) / Math.log(1000), label: "100" },
                { at: Math.log(50) / Math.log(1000), label: "1k" },
                { at: Math.log(500) / Math.log(1000), label: "10k" }]
        Item {
            required property var modelData
            x: modelData.at * plot.width
            height: plot.height
            Rectangle { width: 1; height: parent.height; color: Theme.fieldBorder; opacity: 0.6 }
            AppLabel {
                x: 4
                y: parent.height - height - 2
                text: parent.modelData.label
                color: Theme.muted
                font.pixelSize: 11
            }
        }
    }
    Rectangle {
        width: parent.width
        height: 1
        y: plot.yFor(0)
        color: Theme.muted
        opacity: 0.6
    }
    AppLabel {
        x: 4
        y: plot.yFor(0) - height - 1
        text: "0 dB"
        color: Theme.muted
        font.pixelSize: 11
    }
    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: Theme.accent
            strokeWidth: 2
            fillColor: "transparent"
            PathPolyline {
                path: plot.points.map(point => Qt.point(point.x * plot.width, plot.yFor(point.y)))
            }
        }
    }
}
