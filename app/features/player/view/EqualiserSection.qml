import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// The equaliser of this device: on or off, presets, the curve, ten bands (or an imported
// correction in their place) and the preamp.
ColumnLayout {
    id: section
    spacing: 8

    EqualiserModel {
        id: eq
        onSnackbar: (text) => Snackbars.show(text)
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        AppLabel {
            Layout.fillWidth: true
            text: "Equaliser"
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Switch {
            id: onSwitch
            // See the loudness switch: a flat handle shows on every renderer.
            Binding {
                target: onSwitch.indicator.handle
                property: "layer.enabled"
                value: false
            }
            checked: eq.on
            Accessible.name: "Equaliser"
            onToggled: eq.setOn(checked)
        }
    }

    Flow {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 8
        Repeater {
            model: eq.presets
            AbstractButton {
                id: chip
                required property var modelData
                text: modelData.name
                checked: modelData.selected
                Accessible.role: Accessible.RadioButton
                padding: 6
                leftPadding: 12
                rightPadding: 12
                contentItem: AppLabel {
                    text: chip.text
                    color: chip.checked ? Theme.background : "white"
                    font.pixelSize: 13
                    font.weight: chip.checked ? Font.DemiBold : Font.Normal
                }
                background: Rectangle {
                    radius: 8
                    color: chip.checked ? Theme.accent : "transparent"
                    border.color: chip.checked ? Theme.accent : Theme.fieldBorder
                }
                onClicked: eq.choosePreset(modelData.name)
            }
        }
    }

    EqualiserCurve {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.preferredHeight: 120
        points: eq.curve
        opacity: eq.on ? 1 : 0.5
    }

    // A fixed set of sliders bound to the gains: rebuilding them on every change would end a drag.
    RowLayout {
        visible: eq.bands.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        spacing: 0
        Repeater {
            model: 10
            ColumnLayout {
                id: band
                required property int index
                readonly property var row: eq.bands.length > index ? eq.bands[index] : ({ label: "", gain: 0 })
                // Equal shares of the row, whatever their labels' widths; a column would otherwise
                // grow no wider than its slider.
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.maximumWidth: Number.POSITIVE_INFINITY
                spacing: 2
                AppLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: (band.row.gain > 0 ? "+" : "") + band.row.gain.toFixed(1)
                    color: Theme.muted
                    font.pixelSize: 11
                }
                Slider {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredHeight: 120
                    orientation: Qt.Vertical
                    from: -eq.bandLimit
                    to: eq.bandLimit
                    stepSize: 0.5
                    value: band.row.gain
                    Accessible.name: band.row.label + " Hz band"
                    onMoved: eq.setBand(band.index, value, pressed)
                    onPressedChanged: if (!pressed) eq.keepDragged()
                }
                AppLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: band.row.label
                    font.pixelSize: 12
                }
            }
        }
    }
    AppLabel {
        visible: text.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: eq.correctionNote
        color: Theme.muted
        wrapMode: Text.Wrap
        font.pixelSize: 13
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 8
        AppLabel {
            Layout.preferredWidth: 190
            text: eq.preampText
            font.pixelSize: 13
        }
        Slider {
            Layout.fillWidth: true
            from: eq.lowestPreamp
            to: eq.highestPreamp
            stepSize: 0.1
            value: eq.preamp
            Accessible.name: "Preamp"
            onMoved: eq.setPreamp(value, pressed)
            onPressedChanged: if (!pressed) eq.keepDragged()
        }
        TextButton {
            enabled: !eq.automaticPreamp
            text: "Automatic"
            onClicked: eq.useAutomaticPreamp()
        }
    }
    TextButton {
        Layout.leftMargin: 8
        text: "Import a correction file..."
        onClicked: eq.importCorrection()
    }
}
